/*
 * Checks EnemyShipClass::Constructor(code) by replacing Module1::r with a seeded Random whose
 * draws are logged with their range and result. Kinds() gives, for each built kind, its model,
 * scale, explosion, invulnerability, starting state, the ranges the builder draws, and a check of
 * the starting motion given those draw results. Selections() gives, for each code, the optional
 * first draw that picks the kind and how its result maps to one. The cases build each code over
 * many seeds, then check the switch to kind 12 in later cycles, placement at the mothership for
 * code 16, worth, sounds and tick deadlines.
 */
#include "core/Module1.h"
#include "objects/EnemyShipClass.h"
#include "platform/input/Clock.h"
#include "platform/input/Random.h"
#include "platform/scene/Object3D.h"
#include "tests/support/GameStandIns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

using platform::New;
using platform::Random;
using platform::Ref;

namespace {

using Range = std::pair<int, int>;
using Ranges = std::vector<Range>;

// What every enemy of one kind has right after construction.
struct Kind {
    // A pointer to one of Module1's model references; it is compared by shown shape, not by
    // identity.
    Ref<platform::Object3D>* model;
    double scale;
    int32_t explosion;
    bool invulnerable;
    int32_t state;
    Ranges draws; // the builder's own draws, in order
    // The start motion and position, given the builder's draw results.
    std::function<void(const EnemyShipClass&, const std::vector<int>&)> start;
};

const std::map<int32_t, Kind>& Kinds() {
    // The last draw (1 to 4) picks the sign. For example, with kind 1 a result of 2 gives mDirX -3
    // and a result of 3 gives +3.
    static const auto either = [](double size) {
        return [size](const EnemyShipClass& e, const std::vector<int>& d) {
            EXPECT_EQ(e.mDirX, d.back() <= 2 ? -size : size);
        };
    };
    // Kinds 12 and 107 draw nothing and have no start check, so only their fixed fields are
    // compared.
    static const std::map<int32_t, Kind> kinds = {
        {1,
         {&Module1::plStarWars,
          0.13,
          1,
          false,
          0,
          {{1, 4}},
          [](const EnemyShipClass& e, const std::vector<int>& d) {
              either(3)(e, d);
              EXPECT_EQ(e.mDirY, -1);
          }}},
        {2,
         {&Module1::pll2Enemy,
          0.13,
          3,
          false,
          1,
          {{-100, 90}},
          [](const EnemyShipClass& e, const std::vector<int>& d) { EXPECT_EQ(e.mDirY, d[0]); }}},
        {4,
         {&Module1::pll4Enemy,
          0.15,
          6,
          false,
          0,
          {{1, 4}},
          [](const EnemyShipClass& e, const std::vector<int>& d) {
              either(2)(e, d);
              EXPECT_EQ(e.mDirY, -0.5);
          }}},
        {5,
         {&Module1::pll5Enemy,
          0.175,
          5,
          false,
          1,
          {{-100, 90}},
          [](const EnemyShipClass& e, const std::vector<int>& d) { EXPECT_EQ(e.mDirY, d[0]); }}},
        {6,
         {&Module1::plroidMesh,
          0.3,
          0,
          true,
          0,
          {{3, 7}},
          [](const EnemyShipClass& e, const std::vector<int>& d) { EXPECT_EQ(e.mDirY, d[0]); }}},
        {7,
         {&Module1::plShip,
          0.75,
          2,
          false,
          1,
          {{-120, 5}},
          [](const EnemyShipClass& e, const std::vector<int>& d) { EXPECT_EQ(e.mDirY, d[0]); }}},
        {8,
         {&Module1::plUFO,
          0.25,
          1,
          false,
          1,
          {{1, 4}},
          [](const EnemyShipClass& e, const std::vector<int>& d) {
              either(4)(e, d);
              EXPECT_EQ(e.mDirY, -4);
              EXPECT_TRUE(e.mObject3D->RenderBackFaces());
          }}},
        {9,
         {&Module1::plfxdebrismetal03,
          0.17,
          1,
          false,
          0,
          {{1, 6}, {1, 6}, {1, 6}, {1, 4}},
          [](const EnemyShipClass& e, const std::vector<int>& d) {
              // Kind 9 makes three 1-to-6 draws before the 1-to-4 draw that sets its direction,
              // and only that last draw is read here.
              either(2)(e, d);
              EXPECT_EQ(e.mDirY, -1);
          }}},
        {11,
         {&Module1::plenemy,
          0.07,
          7,
          false,
          0,
          {{10, 40}},
          [](const EnemyShipClass& e, const std::vector<int>&) {
              EXPECT_EQ(e.mDirX, 4);
              EXPECT_EQ(e.mDirY, -10);
          }}},
        {12, {&Module1::plenemy12, 0.2, 0, true, 0, {}, nullptr}},
        {13,
         {&Module1::plSpikes,
          0.15,
          13,
          false,
          1,
          {{-120, 70}},
          [](const EnemyShipClass& e, const std::vector<int>& d) { EXPECT_EQ(e.mDirY, d[0]); }}},
        {106,
         {&Module1::pll5Enemy,
          0.08,
          106,
          false,
          0,
          {},
          [](const EnemyShipClass& e, const std::vector<int>&) {
              EXPECT_EQ(e.mDirX, 0.5);
              EXPECT_EQ(e.mDirY, -0.5);
          }}},
        {107, {&Module1::plEnemy7, 0.2, 0, true, 0, {}, nullptr}},
        {109,
         {&Module1::plfxdebrismetal03,
          0.1,
          3,
          false,
          0,
          {{1, 6}, {1, 6}, {1, 6}, {1, 4}, {1, 2}, {1, 4}, {1, 2}},
          [](const EnemyShipClass& e, const std::vector<int>& d) {
              // The fourth and sixth draws pick the signs, and the fifth and seventh give the
              // sizes. For example, d[3] = 1 and d[4] = 2 give mDirX -2.
              EXPECT_EQ(e.mDirX, d[3] <= 2 ? -d[4] : d[4]);
              EXPECT_EQ(e.mDirY, d[5] <= 2 ? -d[6] : d[6]);
          }}},
        {113,
         {&Module1::plShip,
          1.1,
          113,
          true,
          0,
          {{25, 75}},
          [](const EnemyShipClass& e, const std::vector<int>&) { EXPECT_EQ(e.mDirX, 3); }}},
        {206,
         {&Module1::plroidMesh,
          0.2,
          0,
          true,
          0,
          {{1, 2}, {-165, -20}},
          [](const EnemyShipClass& e, const std::vector<int>& d) {
              // The 1-or-2 draw gives both the horizontal direction and the side: 1 starts at X
              // 299 and 2 at X -299. The second draw gives Y in -165 to -20.
              EXPECT_EQ(e.mDirX, d[0]);
              EXPECT_EQ(e.mObject3D->Position().X, d[0] == 1 ? 299 : -299);
              EXPECT_EQ(e.mObject3D->Position().Y, d[1]);
          }}},
        {300,
         {&Module1::plroidMesh,
          0.2,
          0,
          true,
          0,
          {},
          [](const EnemyShipClass& e, const std::vector<int>&) {
              EXPECT_EQ(e.mObject3D->Position().Y, -100);
          }}},
        {301,
         {&Module1::plUFO,
          0.25,
          1,
          false,
          0,
          {{1, 2}},
          [](const EnemyShipClass& e, const std::vector<int>& d) {
              // A first draw of 1 starts at the left edge moving at 2; anything else starts at the
              // right edge moving at 1.
              EXPECT_EQ(e.mObject3D->Position().X, d[0] == 1 ? -249 : 249);
              EXPECT_EQ(e.mDirX, d[0] == 1 ? 2 : 1);
              EXPECT_EQ(e.mObject3D->Position().Y, 120);
              EXPECT_TRUE(e.mObject3D->RenderBackFaces());
          }}},
    };
    return kinds;
}

// The selection draw a code makes (if any) and the kind each result gives.
struct Selection {
    int32_t code;
    Range draw; // {0, 0}: none
    std::function<int32_t(int)> kind;
};

const std::vector<Selection>& Selections() {
    static const auto fixed = [](int32_t kind) { return [kind](int) { return kind; }; };
    // Indexed by the draw result 1 to 9. Results 3 and 6 repeat kinds 1 and 4, so these codes give
    // seven distinct kinds.
    static const auto anyOfNine = [](int d) {
        static const int32_t table[] = {0, 1, 2, 1, 4, 5, 4, 7, 8, 9};
        return table[d];
    };
    // Codes 0, 17 and -4 are expected to behave like code 10. Code 15 draws a number but always
    // gives 12.
    static const std::vector<Selection> selections = {
        {1, {0, 0}, fixed(1)},
        {2, {0, 0}, fixed(2)},
        {3, {1, 2}, [](int d) { return d; }},
        {4, {0, 0}, fixed(4)},
        {5, {0, 0}, fixed(5)},
        {6, {0, 0}, fixed(6)},
        {7, {0, 0}, fixed(7)},
        {8, {0, 0}, fixed(8)},
        {9, {0, 0}, fixed(9)},
        {10, {1, 9}, anyOfNine},
        {11, {0, 0}, fixed(11)},
        {12, {0, 0}, fixed(12)},
        {13, {1, 20}, [](int d) { return d <= 15 ? 13 : 12; }},
        {14, {1, 26}, [](int d) { return d <= 11   ? 13
                                         : d <= 22 ? 5
                                                   : 12; }},
        {15, {1, 10}, fixed(12)},
        {16, {1, 10}, [](int d) { return d <= 3 ? 107 : 12; }},
        {0, {1, 9}, anyOfNine},
        {17, {1, 9}, anyOfNine},
        {-4, {1, 9}, anyOfNine},
        {106, {0, 0}, fixed(106)},
        {107, {0, 0}, fixed(107)},
        {109, {0, 0}, fixed(109)},
        {113, {0, 0}, fixed(113)},
        {206, {0, 0}, fixed(206)},
        {300, {0, 0}, fixed(300)},
        {301, {0, 0}, fixed(301)},
    };
    return selections;
}

// Reads the protected movement fields.
struct Peek : EnemyShipClass {
    // mState is declared in EnemyShipClass, so &Peek::mState is a member pointer of the base
    // class. That lets it read the field of any EnemyShipClass without a Peek instance.
    static int32_t State(const EnemyShipClass& e) { return e.*(&Peek::mState); }
    static int32_t Counter(const EnemyShipClass& e) { return e.*(&Peek::mCounter); }
};

class EnemyConstruction : public game_stand_ins::EnemyField {
protected:
    // Stopping the draw log here as well keeps logging from staying on when an assertion aborts a
    // case inside Build.
    ~EnemyConstruction() override { Random::StopDrawLog(); }

    // Builds one enemy from a generator with the given seed, logging its draws.
    Ref<EnemyShipClass> Build(int32_t code, uint64_t seed) {
        // A fresh generator per seed makes the results repeat. Only draws made between
        // StartDrawLog and StopDrawLog are recorded, so draws holds exactly the constructor's
        // draws.
        Module1::r = New<Random>(seed);
        Random::StartDrawLog();
        auto enemy = New<EnemyShipClass>();
        enemy->Constructor(code);
        Random::StopDrawLog();
        draws = Random::DrawLog();
        return enemy;
    }

    // from skips the draws that chose the kind, leaving the builder's own draws for comparison
    // with Kind::draws.
    static Ranges RangesOf(const std::vector<Random::Draw>& log, size_t from) {
        Ranges ranges;
        for (size_t i = from; i < log.size(); ++i)
            ranges.push_back({log[i].lo, log[i].hi});
        return ranges;
    }
    static std::vector<int> ResultsOf(const std::vector<Random::Draw>& log, size_t from) {
        std::vector<int> results;
        for (size_t i = from; i < log.size(); ++i)
            results.push_back(static_cast<int>(log[i].result));
        return results;
    }

    // Everything the kind table says about a built enemy, given where the builder's draws begin.
    void ExpectKind(const EnemyShipClass& enemy, size_t builderFrom) {
        const auto found = Kinds().find(enemy.myType);
        ASSERT_NE(found, Kinds().end()) << "built type " << enemy.myType;
        const Kind& kind = found->second;
        ASSERT_TRUE(enemy.mObject3D);
        EXPECT_EQ(enemy.mObject3D->ShownShape(), (*kind.model)->ShownShape());
        EXPECT_DOUBLE_EQ(enemy.mObject3D->Scale(), kind.scale);
        EXPECT_EQ(enemy.ExplosionType, kind.explosion);
        EXPECT_EQ(enemy.invulnerable, kind.invulnerable);
        EXPECT_TRUE(enemy.isalive);
        EXPECT_EQ(enemy.HitCount, 0);
        EXPECT_EQ(Peek::State(enemy), kind.state);
        EXPECT_EQ(RangesOf(draws, builderFrom), kind.draws);
        if (kind.start && RangesOf(draws, builderFrom) == kind.draws)
            kind.start(enemy, ResultsOf(draws, builderFrom));
        // Every kind is placed at the ship's depth.
        EXPECT_EQ(enemy.mObject3D->Position().Z, ship().mObject3D->Position().Z);
        // The bounds are those computed at the final pose, stored relative to the position.
        const platform::Bounds3D stored = enemy.mObject3D->Bounds();
        const platform::Bounds3D computed =
            enemy.mObject3D->ComputeBounds(1).At(enemy.mObject3D->Position());
        // Only minimum X, maximum Y and maximum Z are compared against the computed box.
        EXPECT_EQ(stored.Min().X, computed.Min().X);
        EXPECT_EQ(stored.Max().Y, computed.Max().Y);
        EXPECT_EQ(stored.Max().Z, computed.Max().Z);
    }

    std::vector<Random::Draw> draws;
};

// At level 7 in the first cycle, worth is 7 × 10 = 70 except for kind 107. Each code is built with
// 120 seeds.
TEST_F(EnemyConstruction, EveryTypeCodeInTheFirstCycleBuildsItsKind) {
    Module1::myLevel = 7;
    Module1::gamecompletedcount = 0;
    for (const Selection& selection : Selections()) {
        std::set<int32_t> built;
        for (uint64_t seed = 1; seed <= 120; ++seed) {
            SCOPED_TRACE(testing::Message() << "code " << selection.code << " seed " << seed);
            Ref<EnemyShipClass> enemy = Build(selection.code, seed);
            size_t from = 0;
            int32_t expected = selection.kind(0);
            if (selection.draw.second != 0) {
                ASSERT_FALSE(draws.empty());
                EXPECT_EQ((Range{draws[0].lo, draws[0].hi}), selection.draw);
                expected = selection.kind(static_cast<int>(draws[0].result));
                from = 1;
            }
            EXPECT_EQ(enemy->myType, expected);
            ExpectKind(*enemy, from);
            EXPECT_EQ(enemy->Worth, enemy->myType == 107 ? 0 : 70);
            built.insert(enemy->myType);
        }
        // Every kind a code can give turns up.
        std::set<int32_t> possible;
        // A code with no draw loops once with d = 1, so its only possible kind is the fixed one.
        const int hi = selection.draw.second == 0 ? 1 : selection.draw.second;
        for (int d = std::max(1, selection.draw.first); d <= hi; ++d)
            possible.insert(selection.kind(d));
        EXPECT_EQ(built, possible) << "code " << selection.code;
    }
}

// In cycle 1 every code except 113 first draws 1 to 4, and a result of 2 turns the enemy into kind
// 12 with no further draws. Otherwise the usual selection draw follows at index 1. Code 113 draws
// nothing extra and keeps its kind.
TEST_F(EnemyConstruction, LaterCyclesSwitchAnyCodeButTheMiniBossToAHeatSeeker) {
    Module1::myLevel = 5;
    Module1::gamecompletedcount = 1;
    for (const Selection& selection : Selections()) {
        int switched = 0;
        for (uint64_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(testing::Message() << "code " << selection.code << " seed " << seed);
            Ref<EnemyShipClass> enemy = Build(selection.code, seed);
            if (selection.code == 113) {
                EXPECT_EQ(enemy->myType, 113);
                ExpectKind(*enemy, 0);
                continue;
            }
            ASSERT_FALSE(draws.empty());
            EXPECT_EQ((Range{draws[0].lo, draws[0].hi}), (Range{1, 4}));
            size_t from = 1;
            if (draws[0].result == 2) {
                ++switched;
                EXPECT_EQ(enemy->myType, 12);
                EXPECT_EQ(draws.size(), 1u);
                // The switched enemy keeps the level's worth, even when a bomb was asked for.
                EXPECT_EQ(enemy->Worth, 210);
            } else {
                int32_t expected = selection.kind(0);
                if (selection.draw.second != 0) {
                    EXPECT_EQ((Range{draws[1].lo, draws[1].hi}), selection.draw);
                    expected = selection.kind(static_cast<int>(draws[1].result));
                    from = 2;
                }
                EXPECT_EQ(enemy->myType, expected);
                EXPECT_EQ(enemy->Worth, enemy->myType == 107 ? 0 : 210);
            }
            ExpectKind(*enemy, from);
        }
        if (selection.code != 113) {
            EXPECT_GT(switched, 0) << "code " << selection.code;
        }
    }
}

// Without a switch, code 16 starts at the mothership's position. An enemy switched to kind 12
// starts at (0, 0).
TEST_F(EnemyConstruction, CodeSixteenPlacesAtTheMothershipUnlessSwitched) {
    mother().mObject3D->Position() = {-40, 130, -150};
    Module1::gamecompletedcount = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        Ref<EnemyShipClass> enemy = Build(16, seed);
        EXPECT_EQ(enemy->mObject3D->Position().X, -40);
        EXPECT_EQ(enemy->mObject3D->Position().Y, 130);
    }
    Module1::gamecompletedcount = 2;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Ref<EnemyShipClass> enemy = Build(16, seed);
        const bool switched = draws[0].result == 2;
        EXPECT_EQ(enemy->mObject3D->Position().X, switched ? 0 : -40);
        EXPECT_EQ(enemy->mObject3D->Position().Y, switched ? 0 : 130);
    }
}

// The cases fit 10 × (level + 16 × cycle): level 5 in cycle 1 gives 210, and level 3 in cycle 2
// gives 350. Kind 107 is worth 0.
TEST_F(EnemyConstruction, WorthFollowsTheShownLevelNumber) {
    const struct {
        int32_t level, cycle, code, worth;
    } cases[] = {
        {1, 0, 1, 10}, {5, 1, 113, 210}, {16, 0, 107, 0}, {3, 2, 113, 350}, {11, 0, 11, 110}};
    for (const auto& c : cases) {
        Module1::myLevel = c.level;
        Module1::gamecompletedcount = c.cycle;
        EXPECT_EQ(Build(c.code, 3)->Worth, c.worth) << "level " << c.level << " code " << c.code;
    }
}

// With effects on, every enemy plays newenemy.wav, and kinds 107 and 12 add their own sound after
// it. With effects off nothing plays.
TEST_F(EnemyConstruction, SoundsPlayOnlyWithEffectsOn) {
    const struct {
        int32_t code;
        bool effects;
        QStringList sounds;
    } cases[] = {
        {107, true, {"newenemy.wav", "sbluebomb.WAV"}},
        {12, true, {"newenemy.wav", "heat seeker.wav"}},
        {1, true, {"newenemy.wav"}},
        {107, false, {}},
        {12, false, {}},
    };
    for (const auto& c : cases) {
        platform::testing::RecordingSound sounds;
        Module1::UseSoundEffects = c.effects;
        Build(c.code, 5);
        EXPECT_EQ(sounds.Started(), c.sounds) << "code " << c.code;
    }
}

// The clock is moved forward first so that a deadline counted from zero would not match. For codes
// 11 and 113 the counter is the current ticks plus the last draw: 10 to 40 for kind 11 and 25 to
// 75 for kind 113.
TEST_F(EnemyConstruction, TicksDeadlinesStartFromNow) {
    clock.Advance(5e6);
    const int32_t now = platform::Ticks();
    for (int32_t code : {11, 113}) {
        Ref<EnemyShipClass> enemy = Build(code, 9);
        EXPECT_EQ(Peek::Counter(*enemy), now + static_cast<int>(draws.back().result));
    }
}

} // namespace
