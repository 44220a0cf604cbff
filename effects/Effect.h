#pragma once

#include "platform/errors/Ref.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform {
class Group3D;
class Object3D;
} // namespace platform

// The recipe of one particle cloud: one line of an effect-description file.
class Effect {
public:
    Effect();
    virtual ~Effect() = default;

    // Reads one description line: comma-separated key=value fields in any order, keys matched
    // without regard to case, unknown keys and empty fields ignored.
    virtual void Unpack(const QString& line);
    // The writer of the same format; fixes the key order of a line.
    virtual QString Pack() const;
    // Index 0 or more loads that sprite set; below 0 loads the 3DMF model text.
    virtual void LoadModel(int index, const QString& modelText);
    virtual void LoadSpriteModel(int index);
    // One particle cloud burst at (x, y) at the ship's depth; null without a template.
    virtual platform::Ref<platform::Group3D> GenerateCloud(double x, double y);
    // Ages, moves and animates the cloud's particles by dt seconds and drops the expired ones.
    virtual void UpdateCloud(const platform::Ref<platform::Group3D>& cloud, double dt);
    // Releases the template.
    virtual void Destructor();

    platform::Ref<platform::Object3D> mModel;
    double mInitialSpeed = 1.0;
    double mDrag = 20.0;
    double mGravity = 1.0;
    QString mModelSrc;
    QString mName = QStringLiteral("Untitled");
    int32_t mQtyParticles = 10;
    double mBurstRadius = 1.0;
    double mScale = 100.0;
    bool mRandomOrientation = false;
    bool mSprite = false;
    double mLifetime = 2.0;
    int32_t mQtyShapes = 0;

private:
    void LoadModelSource(const QString& source);
};

namespace Effects {

// The description lines of an effect-description text, one per cloud: lines end at carriage
// returns, line feeds are dropped wherever they stand, and lines are trimmed; blank ones are
// left out.
QStringList DescriptionLines(const QString& text);

} // namespace Effects
