/*
 * Sets the C library's numeric locale, a state shared by all threads.
 */
#include "platform/c_numbers.h"

#include <clocale>

namespace platform {

void UseCNumbers() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace platform
