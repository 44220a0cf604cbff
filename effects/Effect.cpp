#include "effects/Effect.h"

#include "assets/Assets.h"
#include "core/Module1.h"
#include "effects/Particle.h"
#include "objects/ShipObject.h"
#include "platform/errors/Numbers.h"
#include "platform/files/Strings.h"
#include "platform/graphics/Picture.h"
#include "platform/input/Random.h"
#include "platform/scene/Group3D.h"
#include "platform/threads/Thread.h"

#include <QStringList>

#include <algorithm>
#include <array>

using namespace platform;

namespace {

// A larger count is taken as this many.
constexpr int32_t kMaxParticles = 2000;

struct ModelSource {
    const char* name;
    int spriteSet;          // -1 for a model
    QString (*modelText)(); // null for a sprite set
};

// Compared in this order; the first match wins.
const std::array<ModelSource, 15> kModelSources{{
    {"BLASTBIG.PNG", 0, nullptr},
    {"FX_GODRAYS.PNG", 1, nullptr},
    {"FX_METALBLAST.PNG", 2, nullptr},
    {"FX_DEBRISMETAL01.3DMF", -1, &FXdebrismetal01},
    {"FX_DEBRISMETAL06.3DMF", -1, &FXdebrismetal06},
    {"FX_REDBALL1.3DMF", -1, &FXRedBall1},
    {"FX_PURPLE.3DMF", -1, &FXpurple},
    {"ENEMY.3DMF", -1, &Enemy},
    {"FX_DEBRISMETAL05.3DMF", -1, &FXdebrismetal05},
    {"FX_BLUE.3DMF", -1, &FXblue},
    {"FX_flamesmoke.png", 4, nullptr},
    {"FX_woodblast.png", 3, nullptr},
    {"ENEMY7.3DMF", -1, &Enemy7},
    {"Stars.3dmf", -1, &WhiteStar},
    {"greenball.3dmf", -1, &GreenBullet},
}};

const Array<Ref<Picture>>* SpriteSet(int index) {
    switch (index) {
    case 0:
        return &Module1::fx_blastbigexplosion;
    case 1:
        return &Module1::fx_godraysexplosion;
    case 2:
        return &Module1::fx_metalblastexplosion;
    case 3:
        return &Module1::fx_woodblastexplosion;
    case 4:
        return &Module1::fx_flamesmokeexplosion;
    default:
        return nullptr;
    }
}

// The game thread lets the event loop run between particles; elsewhere there is nothing to yield
// to.
void YieldInFiber() {
    if (Thread::InFiber())
        Thread::Yield();
}

Vector3D RandomDirection() {
    Vector3D d(Rnd() - 0.5, Rnd() - 0.5, Rnd() - 0.5);
    d.Normalize();
    return d;
}

} // namespace

Effect::Effect() = default;

void Effect::Unpack(const QString& line) {
    const QStringList fields = line.split(QLatin1Char(','));
    for (const QString& field : fields) {
        const QStringList parts = field.split(QLatin1Char('='));
        const QString& key = parts[0];
        const QString value = parts.size() > 1 ? parts[1] : QString();
        if (SameText(key, QStringLiteral("Name")))
            mName = value;
        else if (SameText(key, QStringLiteral("BurstRadius")))
            mBurstRadius = Val(value);
        else if (SameText(key, QStringLiteral("Drag")))
            mDrag = Val(value);
        else if (SameText(key, QStringLiteral("Gravity")))
            mGravity = Val(value);
        else if (SameText(key, QStringLiteral("InitialSpeed")))
            mInitialSpeed = Val(value);
        else if (SameText(key, QStringLiteral("ModelSrc"))) {
            mModelSrc = value;
            LoadModelSource(value);
        } else if (SameText(key, QStringLiteral("QtyParticles")))
            mQtyParticles = ToInt32(Val(value));
        else if (SameText(key, QStringLiteral("Scale")))
            mScale = Val(value);
        else if (SameText(key, QStringLiteral("Lifetime")))
            mLifetime = Val(value);
        else if (SameText(key, QStringLiteral("RandomOrientation")))
            mRandomOrientation = ToInt32(Val(value)) == 1;
        YieldInFiber();
    }
}

void Effect::LoadModelSource(const QString& source) {
    for (const ModelSource& entry : kModelSources) {
        if (!SameText(source, QString::fromLatin1(entry.name)))
            continue;
        if (entry.modelText)
            LoadModel(-1, entry.modelText());
        else
            LoadModel(entry.spriteSet, QString());
        return;
    }
}

QString Effect::Pack() const {
    QString line = QStringLiteral("Name=") + mName;
    line += QStringLiteral(",BurstRadius=") + Str(mBurstRadius);
    line += QStringLiteral(",Drag=") + Str(mDrag);
    line += QStringLiteral(",Gravity=") + Str(mGravity);
    line += QStringLiteral(",InitialSpeed=") + Str(mInitialSpeed);
    line += QStringLiteral(",ModelSrc=") + mModelSrc;
    line += QStringLiteral(",QtyParticles=") + Str(mQtyParticles);
    line += QStringLiteral(",Scale=") + Str(mScale);
    line += QStringLiteral(",Lifetime=") + Str(mLifetime);
    if (mRandomOrientation)
        line += QStringLiteral(",RandomOrientation=1");
    return line;
}

void Effect::LoadModel(int index, const QString& modelText) {
    if (index >= 0) {
        LoadSpriteModel(index);
        return;
    }
    auto particle = New<Particle>();
    particle->AddShapeFromString(modelText, -1);
    // A text that gave no shape keeps the previous template.
    if (particle->ShownShape() == nullptr)
        return;
    particle->Scale(0.01);
    mModel = particle;
}

void Effect::LoadSpriteModel(int index) {
    auto particle = New<Particle>();
    mModel = particle;
    if (const Array<Ref<Picture>>* frames = SpriteSet(index)) {
        for (int i = 0; i < frames->Count(); ++i) {
            const Ref<Picture>& frame = (*frames)[i];
            // Same size for every frame whatever its pixel width.
            particle->AddShapePictureWithMask(frame, frame->Mask(), 100.0 / frame->Width(), -1);
            YieldInFiber();
        }
    }
    particle->Unlit(true);
    mSprite = true;
}

void Effect::Destructor() {
    mModel = nullptr;
}

Ref<Group3D> Effect::GenerateCloud(double x, double y) {
    if (!mModel)
        return nullptr;
    int shapes = 1;
    for (;; ++shapes) {
        mModel->Shape(shapes);
        YieldInFiber();
        if (mModel->Shape() != shapes)
            break;
    }
    mQtyShapes = shapes;

    const double z =
        Module1::mShip && Module1::mShip->mObject3D ? Module1::mShip->mObject3D->Position().Z : 0.0;
    auto cloud = New<Group3D>();
    const int count = std::min(mQtyParticles, kMaxParticles);
    for (int i = 0; i < count; ++i) {
        Ref<Particle> p = mModel->CloneAs<Particle>();
        const Vector3D d = RandomDirection();
        const Vector3D offset = d * (mBurstRadius * 0.1);
        p->velocity = d * (mInitialSpeed * 0.01);
        p->Scale(mScale * 0.0001);
        if (mRandomOrientation) {
            p->Roll(Rnd() * 6.283);
            if (!mSprite) {
                p->Yaw(Rnd() * 6.283);
                p->Pitch(Rnd() * 6.283);
                p->spinAxis = RandomDirection();
                p->spinRate = Rnd() * 6.283;
            }
        }
        p->Shape(static_cast<int>(Rnd() * 3));
        p->Position() = Vector3D(x, y, z) + offset;
        if (mSprite) {
            p->Unlit(true);
            p->RenderBackFaces(true);
        }
        cloud->Append(p);
        YieldInFiber();
    }
    return cloud;
}

void Effect::UpdateCloud(const Ref<Group3D>& cloud, double dt) {
    const Vector3D gravity(0, -mGravity * dt * 0.001, 0);
    // Kept within 0..1 so that a long pause stops the particles instead of reversing them.
    const double drag = std::clamp(1 - (mDrag * 0.01) * dt, 0.0, 1.0);
    Quaternion spin;
    for (int i = cloud->Count() - 1; i >= 0; --i) {
        Ref<Particle> p = As<Particle>(cloud->Item(i));
        if (p) {
            p->age += dt;
            if (p->age > mLifetime) {
                cloud->Remove(i);
            } else {
                if (mLifetime > 0)
                    p->Shape(ToInt32(mQtyShapes * p->age / mLifetime));
                p->velocity = (p->velocity + gravity) * drag;
                p->Position() = p->Position() + p->velocity;
                if (p->spinAxis.Length() > 0) {
                    spin.SetRotateAboutAxis(p->spinAxis, p->spinRate * dt);
                    p->Orientation().Multiply(spin);
                }
            }
        }
        YieldInFiber();
    }
}
