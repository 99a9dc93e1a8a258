// The text of the core::ParseError an action throws, for tests that check readers' messages.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

// The error's what(), or "no error" when the action returns normally.
std::string parseErrorText(const std::function<void()>& action);
// The same for any std::exception, for actions that also fail outside the readers (a file that
// cannot be opened).
std::string errorText(const std::function<void()>& action);

}  // namespace testing_support
