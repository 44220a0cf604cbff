/*
 * Drives the About box through its window wrappers and checks several behaviours. Switching tabs
 * hides every page's controls but the chosen tab's, the version label mirrors the application
 * version, and the link label opens its own current text through the desktop hooks. How to Play
 * shows the help window modally over the box, and Close, Return and Escape each close it. The
 * fixture points assets at the bundle folder named in the environment, resets the shared module
 * state and fixes the application version. Its destructor disposes all windows before undoing each
 * of these, so no window or setting carries into the next test.
 */
#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/Module1.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmHelp2.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/graphics/Picture.h"
#include "platform/testing/ModalHooks.h"
#include "platform/testing/TestApplication.h"
#include "tests/support/EmptyBundle.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;
using platform::testing::DesktopHooks;
using platform::testing::ModalHooks;
using platform::testing::WindowScope;

namespace {

struct AboutTest : ::testing::Test {
    WindowScope scope;
    DesktopHooks desktop;
    // Read in the member initializer, before the constructor body sets "3.1.4", so the destructor
    // can put back the version the process had.
    QString oldVersion = QCoreApplication::applicationVersion();

    AboutTest() {
        OverrideBundleFolder(qEnvironmentVariable("KORVANE_BUNDLE_DIR"));
        Module1::ResetAll();
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4"));
    }
    // Windows are disposed first, then shared state, version and bundle folder are put back,
    // undoing the constructor.
    ~AboutTest() override {
        Windows::DisposeAll();
        Module1::ResetAll();
        QCoreApplication::setApplicationVersion(oldVersion);
        OverrideBundleFolder({});
    }
};

// A press and release on a control's widget, as Qt delivers them.
void Click(Control& control, QPoint at) {
    // Events are sent straight to the widget, not posted, so the control's handlers have run by
    // the time Click returns.
    QWidget* widget = control.Widget();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The release carries NoButton as the held buttons, as a real release does, while both
        // events name the left button as the one that changed.
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

} // namespace

TEST_F(AboutTest, EachTabShowsItsOwnControlsAndTheBoxOpensOnAbout) {
    auto w = Windows::Get<frmAbout>();
    // Asserted, so the captions below are never asked for beyond the third tab.
    ASSERT_EQ(w->TabPanel1.TabCount(), 3);
    EXPECT_EQ(w->TabPanel1.Caption(0), QStringLiteral("About"));
    EXPECT_EQ(w->TabPanel1.Caption(1), QStringLiteral("Contact"));
    EXPECT_EQ(w->TabPanel1.Caption(2), QStringLiteral("Credits"));
    EXPECT_EQ(w->TabPanel1.Value(), frmAbout::kAboutTab);

    // Indexed like the tabs: page i lists the controls that only tab i may show.
    const std::vector<Control*> pages[] = {
        {&w->Canvas1, &w->StaticText1, &w->StaticText2, &w->StaticText3, &w->StaticText8,
         &w->Canvas3, &w->StaticText4},
        {&w->StaticText6, &w->StaticText15, &w->Canvas4, &w->StaticText7},
        {&w->StaticText9, &w->StaticText10, &w->StaticText11, &w->StaticText12, &w->Canvas2,
         &w->StaticText13},
    };
    // The order reaches every tab and comes back to the first, so each page must hide again
    // whichever tab follows it.
    for (int tab : {0, 2, 1, 0}) {
        w->TabPanel1.SetValue(tab);
        for (int page = 0; page < 3; ++page)
            for (Control* control : pages[page])
                EXPECT_EQ(control->Visible(), page == tab) << "tab " << tab << ", page " << page;
        // The buttons stand beneath every tab.
        EXPECT_TRUE(w->PushButton1.Visible());
        EXPECT_TRUE(w->PushButton2.Visible());
    }

    // A new box starts on "About" again.
    w->TabPanel1.SetValue(2);
    // The close button ends this box; ReturnToLoop lets the close finish, so the next Get yields a
    // box that must start on About.
    w->PushButton1.Push();
    WindowScope::ReturnToLoop();
    EXPECT_EQ(Windows::Get<frmAbout>()->TabPanel1.Value(), frmAbout::kAboutTab);
}

TEST_F(AboutTest, TheVersionLabelShowsTheApplicationsShortVersion) {
    // An empty version shows as an empty label, not a placeholder.
    for (const QString& version : {QStringLiteral("3.1.4"), QString()}) {
        QCoreApplication::setApplicationVersion(version);
        auto w = Windows::Get<frmAbout>();
        EXPECT_EQ(w->StaticText8.Text(), version);
        // Closed each round so the next Get builds a box that reads the version just set.
        w->Close();
        WindowScope::ReturnToLoop();
    }
}

TEST_F(AboutTest, TheLinkOpensTheAddressItShowsAndTheBoxStaysOpen) {
    auto w = Windows::Get<frmAbout>();
    w->TabPanel1.SetValue(frmAbout::kContactTab);
    const QString shown = w->StaticText7.Text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("https://"))) << shown.toStdString();
    EXPECT_TRUE(w->StaticText15.Text().contains(shown.mid(8))) << "the web address, no scheme";
    EXPECT_FALSE(w->StaticText15.Text().contains(QStringLiteral("://")));

    // Clicks near the left edge, the middle and the far end of the label each open the same
    // address.
    for (QPoint at : {QPoint(1, 1), QPoint(220, 10), QPoint(442, 18)})
        Click(w->StaticText7, at);
    EXPECT_EQ(desktop.Urls(), (QStringList{shown, shown, shown}));
    EXPECT_FALSE(w->Closed());

    // The label's own text at the click is what opens.
    w->StaticText7.SetText(QStringLiteral("https://elsewhere.example/"));
    Click(w->StaticText7, {5, 5});
    EXPECT_EQ(desktop.Urls().last(), QStringLiteral("https://elsewhere.example/"));
    // A click beside the link opens nothing.
    QTest::mouseClick(w->Content(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 180));
    EXPECT_EQ(desktop.Urls().size(), 4);
}

TEST_F(AboutTest, ThePointerOverTheLinkIsThePointingFinger) {
    auto w = Windows::Get<frmAbout>();
    w->TabPanel1.SetValue(frmAbout::kContactTab);
    QWidget* link = w->StaticText7.Widget();
    // Only entering the label is simulated; the finger must come from the label's own cursor
    // setting.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), link->mapToGlobal(QPointF(3, 3)));
    QCoreApplication::sendEvent(link, &enter);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w->Content()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w->StaticText6.Widget()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(AboutTest, HowToPlayShowsTheHelpWindowModallyOverTheBox) {
    // Preloaded so the help window can build its twelve models.
    Module1::PreloadModels();
    auto w = Windows::Get<frmAbout>();
    ModalHooks modal;
    std::vector<std::string> seen;
    // Runs while the help is shown modally; it checks the box beneath and closes the help itself,
    // so the click below can return.
    modal.OnModalWindow([&](Window& shown) {
        auto help = Windows::IfOpen<frmHelp2>();
        seen.push_back(help && &shown == help.Get() ? "help" : "other");
        EXPECT_FALSE(w->Closed()) << "the box stays open beneath the help";
        EXPECT_EQ(help ? help->Models().Count() : 0, 12);
        if (help)
            help->PushButton1.Push();
    });
    // The second button is How to Play.
    QTest::mouseClick(w->PushButton2.Widget(), Qt::LeftButton);
    EXPECT_EQ(seen, std::vector<std::string>{"help"});
    EXPECT_FALSE(Windows::IfOpen<frmHelp2>());
    EXPECT_FALSE(w->Closed()) << "closing the help returns to the box";
    // The same box is still the open one, not a new instance.
    EXPECT_EQ(Windows::IfOpen<frmAbout>(), w);
}

TEST_F(AboutTest, CloseReturnAndEscapeEachCloseTheBox) {
    const std::pair<const char*, std::function<void(frmAbout&)>> ways[] = {
        {"click", [](frmAbout& w) { QTest::mouseClick(w.PushButton1.Widget(), Qt::LeftButton); }},
        {"Return", [](frmAbout& w) { QTest::keyClick(w.Content(), Qt::Key_Return); }},
        {"Escape", [](frmAbout& w) { QTest::keyClick(w.Content(), Qt::Key_Escape); }},
    };
    for (const auto& [name, close] : ways) {
        auto w = Windows::Get<frmAbout>();
        close(*w);
        EXPECT_TRUE(w->Closed()) << name;
        // Return closes the box through the close button, never through How to Play.
        EXPECT_FALSE(Windows::IfOpen<frmHelp2>()) << name << ": Return is not How to Play";
        WindowScope::ReturnToLoop();
    }
}

TEST_F(AboutTest, WithoutItsPicturesTheBoxStillOpens) {
    // While emptyBundle lives, the pictures cannot be found, yet opening must raise no failure and
    // the version still shows.
    EmptyBundle emptyBundle;

    auto w = Windows::Get<frmAbout>();
    EXPECT_FALSE(w->Closed());
    for (Canvas* canvas : {&w->Canvas1, &w->Canvas2, &w->Canvas3, &w->Canvas4})
        EXPECT_FALSE(canvas->Backdrop());
    EXPECT_TRUE(scope.App().failures.empty());
    EXPECT_EQ(w->StaticText8.Text(), QStringLiteral("3.1.4"));
}

TEST_F(AboutTest, TheLogoCanvasesShowTheLogoWithItsWhiteSeeThrough) {
    auto w = Windows::Get<frmAbout>();
    for (Canvas* canvas : {&w->Canvas2, &w->Canvas3, &w->Canvas4}) {
        ASSERT_TRUE(canvas->Backdrop());
        // The three logo canvases share one picture object, compared by reference.
        EXPECT_EQ(canvas->Backdrop(), QuilloLogo2x1());
        EXPECT_EQ(canvas->Backdrop()->Transparent(), 1);
    }
    EXPECT_EQ(w->Canvas1.Backdrop(), aboutpic());
}
