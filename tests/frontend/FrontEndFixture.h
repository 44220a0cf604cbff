#pragma once

#include "assets/Assets.h"
#include "assets/Media.h"
#include "core/App.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "frontend/frmMain.h"
#include "platform/app/Windows.h"
#include "platform/files/FolderItem.h"
#include "platform/gl/View.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Random.h"
#include "platform/scene/Object3D.h"
#include "platform/scene/ViewProjection.h"
#include "platform/testing/Harness.h"
#include "platform/testing/ModalHooks.h"
#include "platform/testing/RecordingSound.h"
#include "platform/testing/TestApplication.h"

#include "tests/support/TempUserFolders.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace front_end {

namespace pt = platform::testing;

// The front end as the program starts it: the start-up's preferences read from an empty home,
// the enemy templates built from the real bundle, a seeded shared generator, silent recorded
// sounds and a virtual clock that the harness moves.
class FrontEnd : public ::testing::Test {
protected:
    FrontEnd() {
        Module1::ResetAll();
        platform::OverrideBundleFolder(qEnvironmentVariable("KORVANE_BUNDLE_DIR"));
        Assets::ResetCaches();
        platform::Random::UseTestSeed(20261212);
        app.Main();
        Module1::r = platform::New<platform::Random>();
        Module1::PreloadModels();
        Services::RunMusicLoader = [this](int32_t song) { loaders.push_back(song); };
    }
    ~FrontEnd() override {
        platform::Windows::DisposeAll();
        pt::WindowScope::ReturnToLoop();
        platform::Keyboard::ReleaseAll();
        Services::RunMusicLoader = {};
        Module1::ResetAll();
        Assets::ResetCaches();
        platform::OverrideBundleFolder(QString());
        platform::Random::ClearTestSeed();
    }

    // Fails the test with every unhandled failure the windows raised.
    void ExpectNoFailures() {
        for (const auto& f : scope.App().failures)
            ADD_FAILURE() << "unhandled failure: " << f.message.toStdString();
        scope.App().failures.clear();
    }

    platform::Ref<frmMain> OpenMenu() { return platform::Windows::Get<frmMain>(); }

    // Runs the menu's frame timer until n more frames have been rendered.
    bool RunFrames(frmMain& menu, int n) {
        const int target = menu.view.UpdateCount() + n;
        return harness.RunUntil([&] { return menu.view.UpdateCount() >= target; },
                                (n + 2) * 20000.0);
    }

    bool RunIntro(frmMain& menu) {
        return harness.RunUntil([&] { return menu.oAniDone; }, 200 * 20000.0);
    }

    QByteArray Ini() const { return folders.ReadData("Korvane/Korvane.ini"); }

    TempUserFolders folders;
    pt::Harness harness;
    pt::RecordingSound sounds;
    pt::ModalHooks modal;
    pt::WindowScope scope;
    App app;
    std::vector<int32_t> loaders; // songs whose music loader was started
};

// Where an object's position shows in a view, in view pixels.
inline QPoint Projected(const platform::View& view, const platform::Object3D& object) {
    const auto projection = platform::ViewProjection::Make(
        *view.Camera(), view.FieldOfView(), view.Hither(), view.Yon(), view.Width(), view.Height());
    const platform::Vector3D eye = projection.view.Apply(object.Position());
    const double t = std::tan(projection.fieldOfView * M_PI / 360.0);
    const double ndcX = eye.X / -eye.Z / (t * projection.aspect);
    const double ndcY = eye.Y / -eye.Z / t;
    return {static_cast<int>(std::lround((ndcX + 1) / 2 * view.Width() - 0.5)),
            static_cast<int>(std::lround((1 - ndcY) / 2 * view.Height() - 0.5))};
}

// The pixel nearest to the object's projected position at which the view picks that object
// (a letter's centre may fall in its counter), searched within a few pixels.
inline std::optional<QPoint> PickPoint(const platform::View& view,
                                       const platform::Ref<platform::Object3D>& object) {
    const QPoint centre = Projected(view, *object);
    for (int radius = 0; radius <= 12; ++radius) {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != radius)
                    continue;
                const QPoint p = centre + QPoint(dx, dy);
                if (view.FindObject(p.x(), p.y()) == object)
                    return p;
            }
        }
    }
    return std::nullopt;
}

inline void Click(platform::Window& window, QPoint at) {
    QTest::mousePress(window.Content(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(window.Content(), Qt::LeftButton, Qt::NoModifier, at);
}

inline void MoveMouse(platform::Window& window, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), window.Content()->mapToGlobal(QPointF(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.Content(), &move);
}

} // namespace front_end
