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
#include <typeinfo>
#include <utility>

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

// The names as strings, made once rather than at every comparison.
const std::array<QString, kModelSources.size()>& ModelSourceNames() {
    static const auto names = [] {
        std::array<QString, kModelSources.size()> made;
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = QString::fromLatin1(kModelSources[i].name);
        return made;
    }();
    return names;
}

// The description keys, in the order the reader compares them.
enum class Key {
    Name,
    BurstRadius,
    Drag,
    Gravity,
    InitialSpeed,
    ModelSrc,
    QtyParticles,
    Scale,
    Lifetime,
    RandomOrientation,
    None
};

Key FindKey(QStringView key) {
    static const std::array<QString, 10> names{
        QStringLiteral("Name"),         QStringLiteral("BurstRadius"),
        QStringLiteral("Drag"),         QStringLiteral("Gravity"),
        QStringLiteral("InitialSpeed"), QStringLiteral("ModelSrc"),
        QStringLiteral("QtyParticles"), QStringLiteral("Scale"),
        QStringLiteral("Lifetime"),     QStringLiteral("RandomOrientation")};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The comparison SameText makes, without a copy of the key.
        if (key.compare(names[i], Qt::CaseInsensitive) == 0)
            return static_cast<Key>(i);
    }
    return Key::None;
}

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
// to. The loops over particles ask once whether they run in a fiber.
void YieldIf(bool inFiber) {
    if (inFiber)
        Thread::Yield();
}

void YieldInFiber() {
    YieldIf(Thread::InFiber());
}

// Clouds hold nothing but particles; the exact type is checked first because a dynamic_cast was
// a sixth of a cloud's step.
Particle* AsParticle(Object3D* object) {
    if (typeid(*object) == typeid(Particle))
        return static_cast<Particle*>(object);
    return dynamic_cast<Particle*>(object);
}

Vector3D RandomDirection() {
    Vector3D d(Rnd() - 0.5, Rnd() - 0.5, Rnd() - 0.5);
    d.Normalize();
    return d;
}

} // namespace

namespace Effects {

QStringList DescriptionLines(const QString& text) {
    QString whole = text.trimmed();
    whole.remove(QLatin1Char('\n'));
    QStringList lines;
    for (const QString& raw : whole.split(QLatin1Char('\r'))) {
        QString line = raw.trimmed();
        if (!line.isEmpty())
            lines.append(std::move(line));
    }
    return lines;
}

} // namespace Effects

Effect::Effect() = default;

void Effect::Unpack(const QString& line) {
    // Walked in place: explosions read their files while the game runs, and splitting into lists
    // of copies cost more than the rest of reading a line.
    const QStringView text(line);
    qsizetype start = 0;
    for (;;) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), start);
        const QStringView field = text.mid(start, comma < 0 ? -1 : comma - start);
        // The key runs to the first '='; the value from there to the next '=' or the end.
        const qsizetype equals = field.indexOf(QLatin1Char('='));
        const QStringView key = equals < 0 ? field : field.left(equals);
        QStringView value;
        if (equals >= 0) {
            const QStringView rest = field.mid(equals + 1);
            const qsizetype second = rest.indexOf(QLatin1Char('='));
            value = second < 0 ? rest : rest.left(second);
        }
        switch (FindKey(key)) {
        case Key::Name:
            mName = value.toString();
            break;
        case Key::BurstRadius:
            mBurstRadius = Val(value.toString());
            break;
        case Key::Drag:
            mDrag = Val(value.toString());
            break;
        case Key::Gravity:
            mGravity = Val(value.toString());
            break;
        case Key::InitialSpeed:
            mInitialSpeed = Val(value.toString());
            break;
        case Key::ModelSrc:
            mModelSrc = value.toString();
            LoadModelSource(mModelSrc);
            break;
        case Key::QtyParticles:
            mQtyParticles = ToInt32(Val(value.toString()));
            break;
        case Key::Scale:
            mScale = Val(value.toString());
            break;
        case Key::Lifetime:
            mLifetime = Val(value.toString());
            break;
        case Key::RandomOrientation:
            mRandomOrientation = ToInt32(Val(value.toString())) == 1;
            break;
        case Key::None:
            break;
        }
        YieldInFiber();
        if (comma < 0)
            break;
        start = comma + 1;
    }
}

void Effect::LoadModelSource(const QString& source) {
    const auto& names = ModelSourceNames();
    for (std::size_t i = 0; i < kModelSources.size(); ++i) {
        if (!SameText(source, names[i]))
            continue;
        const ModelSource& entry = kModelSources[i];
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
    const bool inFiber = Thread::InFiber();
    int shapes = 1;
    for (;; ++shapes) {
        mModel->Shape(shapes);
        YieldIf(inFiber);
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
        YieldIf(inFiber);
    }
    return cloud;
}

void Effect::UpdateCloud(const Ref<Group3D>& cloud, double dt) {
    const bool inFiber = Thread::InFiber();
    // Kept for the whole step, whatever the handlers that run at the yields do with the caller's.
    const Ref<Group3D> held = cloud;
    const Vector3D gravity(0, -mGravity * dt * 0.001, 0);
    // Kept within 0..1 so that a long pause stops the particles instead of reversing them.
    const double drag = std::clamp(1 - (mDrag * 0.01) * dt, 0.0, 1.0);
    Quaternion spin;
    for (int i = held->Count() - 1; i >= 0; --i) {
        // Only this loop takes particles out of a cloud; the test guards against anything else.
        // The group's own list is read in place, which spares a reference per particle.
        if (i < held->Count()) {
            if (Particle* p = AsParticle(held->Items()[static_cast<std::size_t>(i)].Get())) {
                p->age += dt;
                if (p->age > mLifetime) {
                    held->Remove(i); // p is gone with it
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
        }
        YieldIf(inFiber);
    }
}
