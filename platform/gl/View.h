#pragma once

#include "platform/app/Control.h"
#include "platform/errors/Ref.h"

#include <QColor>
#include <QImage>
#include <QPointer>

#include <functional>

namespace platform {

class Group3D;
class Object3D;
class SceneSurface;

// What a view's layout gives: the lens, the sky and the lights. Fog and wireframe are kept and
// not drawn.
struct ViewSettings {
    double hither = 1;
    double yon = 1000;
    double fieldOfView = 60; // vertical, degrees
    QColor skyColor = Qt::black;
    double ambientLight = 80;
    QColor ambientColor = Qt::white;
    double floodLight = 100;
    QColor floodColor = Qt::white;
    bool fog = false;
    bool wireframe = false;
};

// A 3D view: a camera, a root group of objects, a lens and lights. Update renders the scene as
// it stands at the call and shows it at once; between calls the picture stays. The view draws on
// a native OpenGL surface of its own, so presenting a frame never re-composes the window around
// it. Under the offscreen and minimal platforms (no OpenGL there), without OpenGL 3.3, or when
// forced, it is renderer-free: a plain widget in the sky colour whose Update only counts.
// Picking and bounds work the same in both modes.
class View : public Control {
public:
    View(Window& owner, const ControlLayout& layout, const ViewSettings& settings = {});
    ~View() override;

    // A new view's camera stands at the origin turned by Yaw(pi): looking down -Z, +Y up.
    Ref<Object3D> Camera() const { return mCamera; }
    Ref<Group3D> Objects() const { return mObjects; }

    double Hither() const { return mSettings.hither; }
    void SetHither(double hither) { mSettings.hither = hither; }
    double Yon() const { return mSettings.yon; }
    void SetYon(double yon) { mSettings.yon = yon; }
    double FieldOfView() const { return mSettings.fieldOfView; }
    void SetFieldOfView(double degrees) { mSettings.fieldOfView = degrees; }
    QColor SkyColor() const { return mSettings.skyColor; }
    void SetSkyColor(const QColor& color);
    double AmbientLight() const { return mSettings.ambientLight; }
    void SetAmbientLight(double level) { mSettings.ambientLight = level; }
    QColor AmbientColor() const { return mSettings.ambientColor; }
    void SetAmbientColor(const QColor& color) { mSettings.ambientColor = color; }
    double FloodLight() const { return mSettings.floodLight; }
    void SetFloodLight(double level) { mSettings.floodLight = level; }
    QColor FloodColor() const { return mSettings.floodColor; }
    void SetFloodColor(const QColor& color) { mSettings.floodColor = color; }
    bool Fog() const { return mSettings.fog; }
    void SetFog(bool on) { mSettings.fog = on; }
    bool Wireframe() const { return mSettings.wireframe; }
    void SetWireframe(bool on) { mSettings.wireframe = on; }

    // Renders now (allowed in a game thread) and shows the picture there and then; a view not on
    // screen draws when it shows.
    void Update();
    // Renders the scene as it stands at the next loop turn.
    void Refresh();
    // The object drawn at (x, y) of the view, or null.
    Ref<Object3D> FindObject(int x, int y) const;
    // The picture last drawn (the scene as it stands when nothing was drawn yet).
    QImage Snapshot() const;
    // Waits until the GPU has finished this view's drawing (benchmarks time whole frames).
    void Finish() const;

    bool RendererFree() const { return mRendererFree; }
    int UpdateCount() const { return mUpdates; }
    // Draw calls of this view's last render (0 when renderer-free).
    int LastDrawCalls() const { return mLastDrawCalls; }

    // Views made afterwards are renderer-free, OpenGL or not.
    static void ForceRendererFree(bool on);
    // Called by every Update, after the render (tests watch the frames of a game).
    static void SetUpdateHook(std::function<void(View&)> hook);

protected:
    void WindowClosed() override;

private:
    friend class SceneSurface;
    View(Window& owner, const ControlLayout& layout, const ViewSettings& settings,
         SceneSurface* surface);

    ViewSettings mSettings;
    Ref<Object3D> mCamera;
    Ref<Group3D> mObjects;
    bool mRendererFree;
    QPointer<SceneSurface> mGL; // inside Widget(), its container, in GL mode
    int mUpdates = 0;
    int mLastDrawCalls = 0;
};

} // namespace platform
