#include "page/page_record.h"

#include <algorithm>

void PageRecord::AddAlphaState(uint32_t alpha) {
  if (std::find(alphaStates.begin(), alphaStates.end(), alpha) == alphaStates.end())
    alphaStates.push_back(alpha);
}
