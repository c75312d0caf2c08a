#pragma once

#include <QString>

#include <exception>

// The description of any failure: an Error's own, another exception's text, else "Unknown error".
QString describeFailure(const std::exception_ptr &failure);
