#include "platform/gl/View.h"

#include "platform/errors/Dispatch.h"
#include "platform/gl/RenderList.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Object3D.h"
#include "platform/scene/Picking.h"
#include "platform/scene/ViewProjection.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPalette>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>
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

} // namespace

// The GL widget: its framebuffer keeps the last render (partial updates), and paintGL draws
// only when that picture is stale (first expose, resize, Refresh).
class SceneWidget final : public QOpenGLWidget {
public:
    explicit SceneWidget(QWidget* parent) : QOpenGLWidget(parent) {
        setUpdateBehavior(QOpenGLWidget::PartialUpdate);
        setFormat(SceneFormat());
    }

    ~SceneWidget() override {
        if (isValid()) {
            makeCurrent();
            mRenderer.Release();
            doneCurrent();
            disconnect(context(), nullptr, this, nullptr);
        }
    }

    bool CanDraw() const { return isValid() && isVisible(); }

    View* mView = nullptr;
    bool mStale = true;
    SceneRenderer mRenderer;
    RenderList mList;

protected:
    void initializeGL() override {
        mStale = true;
        connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
            makeCurrent();
            mRenderer.Release();
            doneCurrent();
        });
    }

    void resizeGL(int, int) override { mStale = true; }

    void paintGL() override {
        if (mStale && mView)
            Dispatch([this] { mView->Render(); });
    }
};

namespace {

QWidget* MakeWidget(Window& owner, const ViewSettings& settings) {
    if (gForceRendererFree || PlatformWithoutGL() || !OpenGLAvailable()) {
        auto* plain = new QWidget(owner.Content());
        plain->setAutoFillBackground(true);
        PaintSky(*plain, settings.skyColor);
        return plain;
    }
    return new SceneWidget(owner.Content());
}

} // namespace

View::View(Window& owner, const ControlLayout& layout, const ViewSettings& settings)
    : Control(owner, MakeWidget(owner, settings), layout), mSettings(settings),
      mCamera(New<Object3D>()), mObjects(New<Group3D>()) {
    mCamera->Yaw(std::numbers::pi);
    mGL = dynamic_cast<SceneWidget*>(Widget());
    mRendererFree = mGL.isNull();
    if (mGL)
        mGL->mView = this;
}

View::~View() {
    if (mGL)
        mGL->mView = nullptr;
}

void View::SetSkyColor(const QColor& color) {
    mSettings.skyColor = color;
    if (!mGL && Widget())
        PaintSky(*Widget(), color);
}

void View::Render() {
    const ViewProjection projection = ViewProjection::Make(
        *mCamera, mSettings.fieldOfView, mSettings.hither, mSettings.yon, Width(), Height());
    mGL->mList.Build(*mObjects, projection);
    RenderSettings settings;
    settings.sky = mSettings.skyColor;
    settings.ambient = mSettings.ambientLight;
    settings.ambientColor = mSettings.ambientColor;
    settings.flood = mSettings.floodLight;
    settings.floodColor = mSettings.floodColor;
    const qreal ratio = mGL->devicePixelRatioF();
    mLastDrawCalls = mGL->mRenderer.Draw(
        mGL->mList, projection, settings, mGL->defaultFramebufferObject(),
        int(std::lround(mGL->width() * ratio)), int(std::lround(mGL->height() * ratio)));
    mGL->mStale = false;
}

void View::Update() {
    ++mUpdates;
    if (mGL) {
        if (mGL->CanDraw()) {
            mGL->makeCurrent();
            Render();
            // The window composes the picture from another context.
            QOpenGLContext::currentContext()->functions()->glFlush();
            mGL->doneCurrent();
            mGL->update();
        } else {
            mGL->mStale = true; // drawn when it shows
        }
    } else if (QWidget* widget = Widget()) {
        widget->update();
    }
    if (UpdateHook())
        UpdateHook()(*this);
}

void View::Refresh() {
    if (mGL)
        mGL->mStale = true;
    Control::Refresh();
}

Ref<Object3D> View::FindObject(int x, int y) const {
    const ViewProjection projection = ViewProjection::Make(
        *mCamera, mSettings.fieldOfView, mSettings.hither, mSettings.yon, Width(), Height());
    return PickObject(*mObjects, projection, x, y);
}

QImage View::Snapshot() const {
    if (mGL)
        return mGL->grabFramebuffer();
    if (QWidget* widget = Widget())
        return widget->grab().toImage();
    return {};
}

void View::ForceRendererFree(bool on) {
    gForceRendererFree = on;
}

void View::SetUpdateHook(std::function<void(View&)> hook) {
    UpdateHook() = std::move(hook);
}

} // namespace platform
