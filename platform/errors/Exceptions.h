#pragma once

#include <QString>

#include <exception>
#include <string>

namespace platform {

enum class FailureKind { NilObject, OutOfBounds, TypeMismatch, Other };

// What reaches the application's unhandled-exception event: the game composes its box text from it.
struct Failure {
    FailureKind kind = FailureKind::Other;
    int number = 0;
    QString message;
};

class Exception : public std::exception {
public:
    Exception(int number, QString message);

    virtual FailureKind Kind() const { return FailureKind::Other; }
    int ErrorNumber() const { return mNumber; }
    const QString& Message() const { return mMessage; }
    const char* what() const noexcept override { return mWhat.c_str(); }

private:
    int mNumber;
    QString mMessage;
    std::string mWhat;
};

// Error numbers the platform reports; the game shows them but never branches on them.
namespace ErrorNumbers {
inline constexpr int NilObject = 1;
inline constexpr int OutOfBounds = 2;
inline constexpr int TypeMismatch = 3;
inline constexpr int IO = 4;
inline constexpr int Xml = 5;
inline constexpr int Usage = 6;
} // namespace ErrorNumbers

class NilObjectException final : public Exception {
public:
    explicit NilObjectException(QString message = QStringLiteral("Nil object"))
        : Exception(ErrorNumbers::NilObject, std::move(message)) {}
    FailureKind Kind() const override { return FailureKind::NilObject; }
};

class OutOfBoundsException final : public Exception {
public:
    explicit OutOfBoundsException(QString message = QStringLiteral("Index out of bounds"))
        : Exception(ErrorNumbers::OutOfBounds, std::move(message)) {}
    FailureKind Kind() const override { return FailureKind::OutOfBounds; }
};

class TypeMismatchException final : public Exception {
public:
    explicit TypeMismatchException(QString message = QStringLiteral("Type mismatch"))
        : Exception(ErrorNumbers::TypeMismatch, std::move(message)) {}
    FailureKind Kind() const override { return FailureKind::TypeMismatch; }
};

class IOException final : public Exception {
public:
    explicit IOException(QString message) : Exception(ErrorNumbers::IO, std::move(message)) {}
};

class XmlException final : public Exception {
public:
    explicit XmlException(QString message) : Exception(ErrorNumbers::Xml, std::move(message)) {}
};

// A call the platform does not allow where it was made (a modal loop inside a fiber).
class PlatformUsageError final : public Exception {
public:
    explicit PlatformUsageError(QString message)
        : Exception(ErrorNumbers::Usage, std::move(message)) {}
};

// Turns the exception being handled into a Failure; call only inside a catch block.
Failure CurrentFailure();

} // namespace platform
