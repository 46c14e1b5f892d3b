/*
 * Tests the two ways a returned failure travels: Check turns it into an exception, and TESSARY_TRY
 * hands it to the caller as a value. Thrown records what an action throws, so the Check tests can
 * compare class and text, with a null Type standing for no exception. Step and Steps count the
 * work done, which shows where TESSARY_TRY stopped.
 */
#include "core/Failure.h"
#include "core/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace tessary;

namespace {
// The exact class and the text of what action throws.
struct TThrown {
    const std::type_info* Type = nullptr;
    std::string Text;
};
// typeid on the caught reference gives the class actually thrown, not std::exception, so a base or
// derived class in its place is noticed. The text is copied before the exception goes away.
TThrown Thrown(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return {&typeid(error), error.what()};
    }
    return {};
}
} // namespace

// The maker and the tools catch by class and show the text: a failure handed back by the shared code must come out
// of Check as the very exception the code used to throw.
TEST(Failure, CheckRaisesTheExceptionOfEachKindWithItsText) {
    // Several kinds may share one class, as the two EOSError rows do; there only the text tells
    // them apart.
    struct Case {
        TFailure Failure;
        const std::type_info& Type;
        std::string Text;
    } cases[] = {
        {ReadFailure(), typeid(EReadError), EReadError().Message()},
        {WriteFailure(), typeid(EWriteError), EWriteError().Message()},
        {OpenFailure("C:\\a.swf", "Access is denied"), typeid(EFOpenError),
         EFOpenError("C:\\a.swf", "Access is denied").Message()},
        {CreateFailure("C:\\b.htm", "The disk is full"), typeid(EFCreateError),
         EFCreateError("C:\\b.htm", "The disk is full").Message()},
        {DecompressionFailure(), typeid(EDecompressionError), EDecompressionError().Message()},
        {ListIndexFailure(-3), typeid(EListError), EListError(-3).Message()},
        {ConvertFailure("blue-ish"), typeid(EConvertError), EConvertError("blue-ish").Message()},
        {SystemFailure("Cannot remove \"x\". Access is denied"), typeid(EOSError),
         "Cannot remove \"x\". Access is denied"},
        {TFailure{TFailureKind::WallpaperNotApplied, "Interface not supported"}, typeid(EOSError),
         "Interface not supported"},
        {TFailure{TFailureKind::Cancelled, "Cancelled by the user"}, typeid(Exception), "Cancelled by the user"},
        {GeneralFailure("Damaged uninstall record"), typeid(Exception), "Damaged uninstall record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const TThrown status = Thrown([&] { Check(TStatus(c.Failure)); });
        // The lines below dereference Type, so a Check that threw nothing must end the test here.
        ASSERT_NE(status.Type, nullptr);
        EXPECT_EQ(*status.Type, c.Type) << status.Type->name();
        EXPECT_EQ(status.Text, c.Text);
        const TThrown result = Thrown([&] { Check(TResult<int>(c.Failure)); });
        ASSERT_NE(result.Type, nullptr);
        EXPECT_EQ(*result.Type, c.Type);
        EXPECT_EQ(result.Text, c.Text);
    }
}

TEST(Failure, CheckPassesSuccessAndItsValueThrough) {
    EXPECT_EQ(Thrown([] { Check(TStatus()); }).Type, nullptr);
    EXPECT_EQ(Check(TResult<std::string>(std::string("value"))), "value");
}

namespace {
// Counts the step before deciding its outcome, so a failing step is counted too.
TStatus Step(bool fails, int& reached) {
    ++reached;
    return fails ? TStatus(ReadFailure()) : TStatus();
}
// Each TESSARY_TRY returns from here on failure, turning the TStatus into a TResult<int>; with no
// failure the result is the count, 2.
TResult<int> Steps(bool firstFails, int& reached) {
    TESSARY_TRY(Step(firstFails, reached));
    TESSARY_TRY(Step(false, reached));
    return reached;
}
} // namespace

// A failure stops the work at the step that failed, and reaches the caller unchanged.
TEST(Failure, TryHandsTheFirstFailureOnAndStopsThere) {
    int reached = 0;
    const TResult<int> failed = Steps(true, reached);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Kind(), TFailureKind::Read);
    EXPECT_EQ(failed.Message(), "Stream read error");
    EXPECT_EQ(reached, 1);
    // Steps adds to the counter it is given, so without this reset the second run would end at 3.
    reached = 0;
    const TResult<int> done = Steps(false, reached);
    ASSERT_TRUE(done);
    EXPECT_EQ(done.Value(), 2);
}
