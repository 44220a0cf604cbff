#pragma once

#include "effects/Effect.h"
#include "effects/Particle.h"
#include "platform/errors/Ref.h"
#include "platform/scene/Group3D.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane_fuzz {

// Whatever a description text holds, an explosion must get recipes and clouds the game can play:
// finite numbers, bounded clouds, particles that drag never speeds up.

// Above this many lines only the reading is checked, so that one input stays quick.
inline constexpr int kCloudsChecked = 4;
inline constexpr int kMaxCloud = 2000;
inline constexpr double kFrameSeconds = 1.0 / 60.0;

inline bool Finite(const platform::Vector3D& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

inline std::string Quoted(const QString& text) {
    return "\"" + text.left(80).toStdString() + "\"";
}

// Empty when the recipe read from a line is sound; otherwise what is wrong with it.
inline std::string RecipeProblem(const Effect& e) {
    const double numbers[] = {e.mInitialSpeed, e.mDrag,  e.mGravity,
                              e.mBurstRadius,  e.mScale, e.mLifetime};
    for (double n : numbers) {
        if (!std::isfinite(n))
            return "non-finite number in the recipe";
    }
    if (e.mQtyShapes != 0)
        return "shapes counted before any cloud was made";
    if (e.mSprite && !e.mModel)
        return "sprite recipe without a template";
    if (e.mModel) {
        if (!platform::As<Particle>(e.mModel))
            return "template is not a particle";
        // A model template only replaces the old one when its text gave it a shape.
        if (!e.mSprite && (e.mModel->ShapeCount() < 1 || e.mModel->Scale() != 0.01))
            return "model template without a shape or at the wrong scale";
    }
    return {};
}

// Empty when the writer's line reads back into the same recipe.
inline std::string RoundTripProblem(const Effect& e) {
    // Texts holding a separator cannot come back whole; the format has no escapes.
    for (const QString& text : {e.mName, e.mModelSrc}) {
        if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('=')))
            return {};
    }
    Effect back;
    back.Unpack(e.Pack());
    if (back.mName != e.mName || back.mModelSrc != e.mModelSrc)
        return "texts changed on the way through the writer";
    if (back.mInitialSpeed != e.mInitialSpeed || back.mDrag != e.mDrag ||
        back.mGravity != e.mGravity || back.mBurstRadius != e.mBurstRadius ||
        back.mScale != e.mScale || back.mLifetime != e.mLifetime)
        return "a number changed on the way through the writer: " + Quoted(e.Pack());
    // The sprite flag is not written: it follows the model source, which may name nothing.
    if (back.mQtyParticles != e.mQtyParticles || back.mRandomOrientation != e.mRandomOrientation)
        return "a count or flag changed on the way through the writer";
    return {};
}

// Makes a cloud from the recipe and steps it by one frame.
inline std::string CloudProblem(Effect& e) {
    const platform::Ref<platform::Group3D> cloud = e.GenerateCloud(3, -4);
    if (!e.mModel)
        return cloud ? "cloud without a template" : std::string();
    if (!cloud)
        return "no cloud from a template";
    if (e.mQtyShapes != std::max(1, e.mModel->ShapeCount()))
        return "shape count differs from the template's";
    const int expected = std::clamp(e.mQtyParticles, 0, kMaxCloud);
    if (cloud->Count() != expected)
        return "cloud of " + std::to_string(cloud->Count()) + " particles for " +
               std::to_string(e.mQtyParticles);

    std::vector<platform::Vector3D> before;
    for (const auto& item : cloud->Items()) {
        const Particle* p = dynamic_cast<const Particle*>(item.Get());
        if (!p)
            return "cloud holds something other than a particle";
        if (p == e.mModel.Get())
            return "the template itself is in the cloud";
        if (!Finite(p->Position()) || !Finite(p->velocity))
            return "particle starts at a non-finite place or speed";
        before.push_back(p->velocity);
    }

    e.UpdateCloud(cloud, kFrameSeconds);
    const bool outlived = kFrameSeconds > e.mLifetime;
    if (cloud->Count() != (outlived ? 0 : expected))
        return "wrong number of particles left after a frame";
    const platform::Vector3D gravity(0, -e.mGravity * kFrameSeconds * 0.001, 0);
    for (int i = 0; i < cloud->Count(); ++i) {
        const Particle* p = dynamic_cast<const Particle*>(cloud->Items()[i].Get());
        if (p->age != kFrameSeconds)
            return "particle aged by something other than the frame";
        if (!Finite(p->Position()) || !Finite(p->velocity))
            return "particle moved to a non-finite place or speed";
        // Drag may stop a particle, never push it on or turn it round.
        const platform::Vector3D pulled = before[static_cast<std::size_t>(i)] + gravity;
        if (p->velocity.Length() > pulled.Length() * (1 + 1e-12))
            return "drag sped a particle up";
        if (p->velocity.X * pulled.X < 0 || p->velocity.Y * pulled.Y < 0 ||
            p->velocity.Z * pulled.Z < 0)
            return "drag turned a particle round";
    }
    return {};
}

// Reads a whole description text as an explosion does and checks every step.
inline std::string DescriptionProblem(const QString& text) {
    const QStringList lines = Effects::DescriptionLines(text);
    if (lines.size() > text.count(QLatin1Char('\r')) + 1)
        return "more lines than line ends";
    int index = 0;
    for (const QString& line : lines) {
        const std::string where = " in line " + std::to_string(index) + " " + Quoted(line);
        if (line.isEmpty() || line != line.trimmed() || line.contains(QLatin1Char('\r')) ||
            line.contains(QLatin1Char('\n')))
            return "line not trimmed, blank or with a line end" + where;
        Effect e;
        e.Unpack(line);
        std::string problem = RecipeProblem(e);
        if (problem.empty())
            problem = RoundTripProblem(e);
        if (problem.empty() && index < kCloudsChecked)
            problem = CloudProblem(e);
        if (!problem.empty())
            return problem + where;
        ++index;
    }
    return {};
}

} // namespace korvane_fuzz
