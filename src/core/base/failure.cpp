/*
 * Builds failures from an errno, worded by strerror or by the caller, and stops, whose error is 0.
 */
#include "base/failure.h"

#include <cstring>

namespace carrytune {

Failure Failure::system(int error) {
    return {Kind::System, error, std::strerror(error)};
}

Failure Failure::system(int error, std::string text) {
    return {Kind::System, error, std::move(text)};
}

Failure Failure::stopped() {
    return {Kind::Stopped, 0, "Stopped"};
}

} // namespace carrytune
