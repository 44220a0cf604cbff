/*
 * Builds platform exceptions and turns the exception in flight into a Failure.
 */
#include "platform/errors/Exceptions.h"

namespace platform {

Exception::Exception(int number, QString message)
    : mNumber(number), mMessage(std::move(message)), mWhat(mMessage.toStdString()) {}

Failure CurrentFailure() {
    try {
        // Exception is caught before std::exception, from which it derives, so platform errors
        // keep their kind and number.
        throw;
    } catch (const Exception& e) {
        return {e.Kind(), e.ErrorNumber(), e.Message()};
    } catch (const std::exception& e) {
        return {FailureKind::Other, 0, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {FailureKind::Other, 0, QString()};
    }
}

} // namespace platform
