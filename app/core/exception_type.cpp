#include "app/core/exception_type.h"

#include <cxxabi.h>

#include <cstdlib>

QString describeExceptionType(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return QStringLiteral("exception of type ") + name + QStringLiteral(" (no stack trace)");
}

QString describeCurrentExceptionType() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? describeExceptionType(*type)
                           : QStringLiteral("no exception (no stack trace)");
}
