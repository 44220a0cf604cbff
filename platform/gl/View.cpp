#include "platform/gl/View.h"

#include "platform/errors/Dispatch.h"
#include "platform/gl/RenderList.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/scene/Picking.h"
#include "platform/scene/ViewProjection.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPalette>
#include <QPointer>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace platform {

namespace {

bool gForceRendererFree = false;

std::function<void(View&)>& UpdateHook() {
    static std::function<void(View&)> hook;
    return hook;
}

bool PlatformWithoutGL() {
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

QSurfaceFormat SceneFormat() {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    if (format.version() < qMakePair(3, 3) || format.profile() != QSurfaceFormat::CoreProfile) {
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
    }
    format.setDepthBufferSize(std::max(24, format.depthBufferSize()));
    format.setSwapInterval(0); // the game paces itself: a swap never waits for the display
    return format;
}

// Whether this display gives an OpenGL 3.3 core context; asked once, on the first view.
bool OpenGLAvailable() {
    static const bool available = [] {
        QOpenGLContext probe;
        probe.setFormat(SceneFormat());
        return probe.create() && probe.format().version() >= qMakePair(3, 3);
    }();
    return available;
}

void PaintSky(QWidget& widget, const QColor& sky) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, sky);
    widget.setPalette(palette);
}

// A shared surface for GL work while a view's own surface has no native window (not shown yet):
// snapshots and releasing the renderer's objects.
QOffscreenSurface* SpareSurface() {
    static QPointer<QOffscreenSurface> surface;
    if (!surface) {
        surface = new QOffscreenSurface(nullptr, qApp);
        surface->setFormat(SceneFormat());
        surface->create();
    }
    return surface;
}

} // namespace

// A view's native OpenGL surface: a child window of its own with its own context in the views'
// share group. Update draws the scene and swaps at once, without a compose of the widgets
// around it. The last render list is kept, so an expose shows the last picture again without
// the game drawing anew, and a snapshot reads back exactly what was shown. The surface takes no
// input: clicks reach the container widget, and keys the window, as for any other control.
class SceneSurface final : public QWindow {
public:
    SceneSurface() {
        setSurfaceType(QSurface::OpenGLSurface);
        setFormat(SceneFormat());
        setFlags(flags() | Qt::WindowTransparentForInput);
        // Without a title of its own the surface would carry the application's name, and tools
        // that look for the program's windows by name would find it beside them.
        setTitle(QStringLiteral("3D view"));
    }

    ~SceneSurface() override { Release(); }

    void Attach(View& view) { mView = &view; }
    void Detach() {
        Release();
        mView = nullptr;
    }

    // Draws the scene as it stands and shows it; off screen, it is drawn when it shows.
    void Present() { Show(true); }

    // Shows the last picture again (or the scene as it stands when it is stale).
    void Redraw() { Show(false); }

    void MarkStale() {
        mStale = true;
        requestUpdate();
    }

    QImage Snapshot() {
        if (!mView || !MakeCurrent(AnySurface()))
            return {};
        if (mStale)
            Build();
        QOpenGLFramebufferObject target(PixelSize(), QOpenGLFramebufferObject::Depth);
        mRenderer.Draw(mList, mProjection, mLight, target.handle(), target.width(),
                       target.height(), SceneRenderer::Purpose::ReadBack);
        QImage picture = target.toImage();
        if (handle())
            picture.setDevicePixelRatio(devicePixelRatio());
        return picture;
    }

    // Waits until the GPU has done everything asked of this view's context so far.
    void Finish() {
        if (mContext && MakeCurrent(AnySurface()))
            mContext->functions()->glFinish();
    }

    // Frees the renderer's objects and the context; a later Update makes them anew. Where the
    // context cannot be made current, the objects are forgotten all the same: they go with it,
    // and a context made later (maybe at the same address) must not take their names for its own.
    void Release() {
        if (!mContext)
            return;
        const bool current = MakeCurrent(AnySurface());
        mRenderer.Release(); // deletes the objects only while their context is current
        if (current)
            mContext->doneCurrent();
        mContext.reset();
        mStale = true;
    }

protected:
    void exposeEvent(QExposeEvent*) override {
        if (isExposed())
            Dispatch([this] { Redraw(); });
    }

    // A new size needs a new projection: drawn at once, so that a paused game does not keep a
    // picture scaled for the old size.
    void resizeEvent(QResizeEvent*) override { MarkStale(); }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) {
            Dispatch([this] { Redraw(); });
            return true;
        }
        return QWindow::event(event);
    }

private:
    void Show(bool rebuild) {
        if (!mView || !isExposed() || !MakeCurrent(this)) {
            mStale = mStale || rebuild;
            return;
        }
        if (rebuild || mStale)
            Build();
        Draw(0, PixelSize());
        mContext->swapBuffers(this);
    }

    // This window once it has a native one, else the shared spare surface.
    QSurface* AnySurface() { return handle() ? static_cast<QSurface*>(this) : SpareSurface(); }

    QSize PixelSize() const {
        const qreal ratio = handle() ? devicePixelRatio() : 1.0;
        return {std::max(1, int(std::lround(mView->Width() * ratio))),
                std::max(1, int(std::lround(mView->Height() * ratio)))};
    }

    bool MakeCurrent(QSurface* surface) {
        if (!mContext) {
            auto context = std::make_unique<QOpenGLContext>();
            context->setFormat(format());
            context->setShareContext(QOpenGLContext::globalShareContext());
            if (!context->create())
                return false;
            mContext = std::move(context);
        }
        return mContext->makeCurrent(surface);
    }

    void Build() {
        const ViewSettings& view = mView->mSettings;
        mProjection = ViewProjection::Make(*mView->mCamera, view.fieldOfView, view.hither,
                                           view.yon, mView->Width(), mView->Height());
        mList.Build(*mView->mObjects, mProjection);
        mLight.sky = view.skyColor;
        mLight.ambient = view.ambientLight;
        mLight.ambientColor = view.ambientColor;
        mLight.flood = view.floodLight;
        mLight.floodColor = view.floodColor;
        mStale = false;
    }

    void Draw(unsigned framebuffer, QSize pixels) {
        mView->mLastDrawCalls =
            mRenderer.Draw(mList, mProjection, mLight, framebuffer, pixels.width(), pixels.height());
    }

    View* mView = nullptr;
    std::unique_ptr<QOpenGLContext> mContext;
    SceneRenderer mRenderer;
    // What was last drawn.
    RenderList mList;
    ViewProjection mProjection;
    RenderSettings mLight;
    bool mStale = true;
};

namespace {

// A native surface, or null where the view is renderer-free.
SceneSurface* MakeSurface() {
    if (gForceRendererFree || PlatformWithoutGL() || !OpenGLAvailable())
        return nullptr;
    return new SceneSurface();
}

QWidget* MakeWidget(Window& owner, const ViewSettings& settings, SceneSurface* surface) {
    if (surface) {
        // The container owns the surface.
        QWidget* container = QWidget::createWindowContainer(surface, owner.Content());
        container->setFocusPolicy(Qt::NoFocus); // keys stay with the window
        return container;
    }
    auto* plain = new QWidget(owner.Content());
    plain->setAutoFillBackground(true);
    PaintSky(*plain, settings.skyColor);
    return plain;
}

} // namespace

View::View(Window& owner, const ControlLayout& layout, const ViewSettings& settings)
    : View(owner, layout, settings, MakeSurface()) {}

View::View(Window& owner, const ControlLayout& layout, const ViewSettings& settings,
           SceneSurface* surface)
    : Control(owner, MakeWidget(owner, settings, surface), layout), mSettings(settings),
      mCamera(New<Object3D>()), mObjects(New<Group3D>()), mRendererFree(surface == nullptr),
      mGL(surface) {
    mCamera->Yaw(std::numbers::pi);
    if (mGL)
        mGL->Attach(*this);
}

View::~View() {
    if (mGL)
        mGL->Detach();
}

void View::SetSkyColor(const QColor& color) {
    mSettings.skyColor = color;
    if (!mGL && Widget())
        PaintSky(*Widget(), color);
}

void View::Update() {
    ++mUpdates;
    if (mGL)
        mGL->Present();
    else if (QWidget* widget = Widget())
        widget->update();
    if (UpdateHook())
        UpdateHook()(*this);
}

void View::Refresh() {
    if (mGL)
        mGL->MarkStale();
    Control::Refresh();
}

void View::WindowClosed() {
    if (mGL)
        mGL->Release();
}

Ref<Object3D> View::FindObject(int x, int y) const {
    const ViewProjection projection = ViewProjection::Make(
        *mCamera, mSettings.fieldOfView, mSettings.hither, mSettings.yon, Width(), Height());
    return PickObject(*mObjects, projection, x, y);
}

QImage View::Snapshot() const {
    if (mGL)
        return mGL->Snapshot();
    if (QWidget* widget = Widget())
        return widget->grab().toImage();
    return {};
}

void View::Finish() const {
    if (mGL)
        mGL->Finish();
}

void View::ForceRendererFree(bool on) {
    gForceRendererFree = on;
}

void View::SetUpdateHook(std::function<void(View&)> hook) {
    UpdateHook() = std::move(hook);
}

} // namespace platform
