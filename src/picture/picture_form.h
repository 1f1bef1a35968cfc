// The resource dictionary of a picture's form.
#pragma once

#include <string>

#include "picture/picture_resources.h"

// "<<", the ExtGState, XObject, Shading and Pattern keys that have entries,
// ">>\n". Resources are named after their own object numbers.
std::string PictureResourceDictionary(const PictureResources& resources);
