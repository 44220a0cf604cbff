/*
 * Tests of failure dispatch and of the checked Ref and Array types. Dispatch runs a callable and
 * turns what it throws into a Failure passed to the installed handler. FailureRecorder installs
 * that handler and a fatal hook for one scope, logs what each receives, and can change the
 * handler's answer or run a nested action inside it. Ref and Array raise the platform's exception
 * types on null use, bad casts and out-of-range indexes.
 */
#include "platform/errors/Array.h"
#include "platform/errors/Dispatch.h"
#include "platform/errors/Ref.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

namespace {

// Installs a handler and a fatal hook for one test and restores the defaults afterwards.
struct FailureRecorder {
    std::vector<Failure> delivered;
    std::vector<Failure> fatal;
    // Runs inside the handler before it answers. This lets a test raise a second failure, or
    // throw, while the first is still being handled.
    std::function<void()> duringHandler;
    // This is the handler's return value; false is expected to send the failure to the fatal hook.
    bool answer = true;

    FailureRecorder() {
        SetFailureHandler([this](const Failure& f) {
            delivered.push_back(f);
            if (duringHandler)
                duringHandler();
            return answer;
        });
        SetFatalFailureHook([this](const Failure& f) { fatal.push_back(f); });
    }
    // Restores empty handlers so that lambdas capturing this do not outlive the recorder.
    ~FailureRecorder() {
        SetFailureHandler({});
        SetFatalFailureHook({});
    }
};

struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
struct Other : Base {};

} // namespace

// Platform exceptions map to their own kind, number and message. A std exception becomes Other
// with number 0 and its what() text, and a thrown int gives Other, 0 and an empty message. None of
// them is fatal.
TEST(Errors, EachThrownKindBecomesItsFailure) {
    struct Case {
        std::function<void()> raise;
        FailureKind kind;
        int number;
        QString message;
    };
    const Case cases[] = {
        {[] { throw NilObjectException(QStringLiteral("gone")); }, FailureKind::NilObject,
         ErrorNumbers::NilObject, QStringLiteral("gone")},
        {[] { throw OutOfBoundsException(); }, FailureKind::OutOfBounds, ErrorNumbers::OutOfBounds,
         QStringLiteral("Index out of bounds")},
        {[] { throw TypeMismatchException(); }, FailureKind::TypeMismatch,
         ErrorNumbers::TypeMismatch, QStringLiteral("Type mismatch")},
        {[] { throw IOException(QStringLiteral("disk")); }, FailureKind::Other, ErrorNumbers::IO,
         QStringLiteral("disk")},
        {[] { throw std::runtime_error("plain"); }, FailureKind::Other, 0, QStringLiteral("plain")},
        {[] { throw 42; }, FailureKind::Other, 0, QString()},
    };
    for (const auto& c : cases) {
        FailureRecorder rec;
        Dispatch(c.raise);
        ASSERT_EQ(rec.delivered.size(), 1u);
        EXPECT_EQ(rec.delivered[0].kind, c.kind);
        EXPECT_EQ(rec.delivered[0].number, c.number);
        EXPECT_EQ(rec.delivered[0].message, c.message);
        EXPECT_TRUE(rec.fatal.empty());
    }
}

TEST(Errors, FailureWhileTheBoxIsUpIsCountedNotShown) {
    FailureRecorder rec;
    const int before = DroppedFailures();
    // The nested Dispatch runs while the first failure is still inside the handler. It is not
    // delivered; only the dropped-failure count rises, by one.
    rec.duringHandler = [] { Dispatch([] { throw OutOfBoundsException(); }); };
    Dispatch([] { throw NilObjectException(); });
    ASSERT_EQ(rec.delivered.size(), 1u);
    EXPECT_EQ(rec.delivered[0].kind, FailureKind::NilObject);
    EXPECT_EQ(DroppedFailures(), before + 1);

    // The guard lifts once the box is gone.
    rec.duringHandler = nullptr;
    // Once the handler has returned, a new failure is delivered as usual.
    Dispatch([] { throw TypeMismatchException(); });
    EXPECT_EQ(rec.delivered.size(), 2u);
}

// A false answer and a handler that throws each send the failure to the fatal hook once.
TEST(Errors, UnhandledOrThrowingHandlerIsFatal) {
    FailureRecorder rec;
    rec.answer = false;
    Dispatch([] { throw NilObjectException(); });
    EXPECT_EQ(rec.fatal.size(), 1u);

    rec.answer = true;
    rec.duringHandler = [] { throw std::runtime_error("box failed"); };
    Dispatch([] { throw NilObjectException(); });
    EXPECT_EQ(rec.fatal.size(), 2u);
}

// Using an empty Ref through * or -> throws NilObjectException. Cast throws on a wrong type where
// As returns an empty Ref, and casting null gives null.
TEST(Errors, RefRaisesOnNullAndCastsCheckTheType) {
    Ref<Base> none;
    EXPECT_THROW(*none, NilObjectException);
    EXPECT_THROW((void)none.operator->(), NilObjectException);

    Ref<Base> derived = New<Derived>();
    EXPECT_TRUE(Cast<Derived>(derived));
    EXPECT_THROW(Cast<Other>(derived), TypeMismatchException);
    EXPECT_FALSE(As<Other>(derived));
    EXPECT_FALSE(Cast<Derived>(none)); // null stays null, no mismatch
}

TEST(Errors, ANullMadeWithAReasonRaisesItWhereverItIsUsed) {
    const QString reason = QStringLiteral("Cannot find Resources/a.wav");
    // The reason survives conversion to Ref<Base> and a copy, even though nothing is held and the
    // use count is 0.
    const Ref<Derived> missing = Ref<Derived>::NullBecause(reason);
    const Ref<Base> asBase = missing;
    const Ref<Base> copy = asBase;
    EXPECT_FALSE(copy);
    EXPECT_TRUE(copy == nullptr);
    EXPECT_EQ(copy.UseCount(), 0) << "nothing is held";

    // Runs the callable under a fresh recorder. It returns the message only when exactly one
    // nil-object failure with the nil-object number arrived, so any other outcome fails the
    // comparison.
    const auto messageOf = [](const auto& use) -> QString {
        FailureRecorder rec;
        Dispatch(use);
        return rec.delivered.size() == 1 && rec.delivered[0].kind == FailureKind::NilObject &&
                       rec.delivered[0].number == ErrorNumbers::NilObject
                   ? rec.delivered[0].message
                   : QStringLiteral("not one nil-object failure");
    };
    EXPECT_EQ(messageOf([&] { (void)*missing; }), reason);
    EXPECT_EQ(messageOf([&] { (void)copy.operator->(); }), reason) << "through a conversion";
    // When a reason is set, NilError's failure carries the reason as its message, as the expected
    // value shows.
    EXPECT_EQ(messageOf([&] { throw copy.NilError(QStringLiteral("no picture")); }), reason)
        << "the reason goes before a caller's own message";

    // Without a reason, the caller's message or the platform's own.
    Ref<Base> reset = copy;
    // Reset drops the reason, so the null then falls back to "Nil object", or to the message given
    // to NilError.
    reset.Reset();
    EXPECT_EQ(messageOf([&] { (void)*reset; }), QStringLiteral("Nil object"));
    EXPECT_EQ(messageOf([] { throw Ref<Base>().NilError(QStringLiteral("no picture")); }),
              QStringLiteral("no picture"));
}

// Indexes run from 0 to Ubound. Remove shifts later items down and checks its own index, and
// Redim(-1) leaves Ubound at -1.
TEST(Errors, ArrayIndexesAreChecked) {
    Array<int> a{1, 2, 3};
    EXPECT_EQ(a.Ubound(), 2);
    EXPECT_THROW(a(3), OutOfBoundsException);
    EXPECT_THROW(a(-1), OutOfBoundsException);
    a.Remove(0);
    EXPECT_EQ(a(0), 2);
    EXPECT_THROW(a.Remove(2), OutOfBoundsException);
    a.Redim(-1);
    EXPECT_EQ(a.Ubound(), -1);
}
