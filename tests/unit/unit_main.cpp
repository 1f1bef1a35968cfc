// The unit tests run inside an attached library, as the filter always does.
#include <gmock/gmock.h>

#include "api/module_state.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  OnProcessAttach(nullptr);
  const int result = RUN_ALL_TESTS();
  OnProcessDetach();
  return result;
}
