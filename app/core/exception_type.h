#pragma once

#include <QString>

#include <typeinfo>

// C++ exceptions carry no stack trace; the exception's type is the most a log line can say
// about where a failure came from: "exception of type std::runtime_error (no stack trace)".
QString describeExceptionType(const std::type_info& type);

// The same for the exception being handled now (inside a catch block).
QString describeCurrentExceptionType();
