#pragma once

#include <string>

// A PNG picture of a check code (digits), with noise lines across it, as
// the check-code row of the account pages shows it.
std::string captchaPng(const std::string& code);
