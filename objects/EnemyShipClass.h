#pragma once

#include "objects/GameObject.h"
#include "platform/errors/Ref.h"
#include "platform/scene/Object3D.h"

#include <cstdint>

// One enemy of the main or the invader game, of the kind its type code selects.
class EnemyShipClass : public GameObject {
public:
    using GameObject::Constructor;
    // Builds the kind the code selects (some codes draw one); the caller places and lists it.
    virtual void Constructor(int32_t typeCode);
    // One frame of the kind's own movement; launches children into the running main game.
    void Animate() override;
    // The death step, right after a kill: the explosion sound and what the kind leaves behind.
    virtual void PreDestructor();
    // The end step, run by the loop when it drops the enemy for good.
    virtual void Destructor();
    virtual void CreateRandomAstroid206();

    double mDirX = 0;
    double mDirY = 0;
    int32_t myType = 0;        // the kind built (113: mini-boss)
    int32_t ExplosionType = 0; // started at the enemy when it is destroyed
    bool invulnerable = false; // bullets end on it, it lives
    int32_t Worth = 0;         // points for shooting it down
    int32_t HitCount = 0;      // hits taken; counted for mini-bosses only
    int32_t AnimCounter = 0;

protected:
    virtual void CreateEnemy1();
    virtual void CreateEnemy2();
    virtual void CreateEnemy4();
    virtual void CreateEnemy5();
    virtual void CreateEnemy106();
    virtual void CreateEnemy107();
    virtual void CreateEnemy7();
    virtual void CreateEnemy8();
    virtual void CreateEnemy6();
    virtual void CreateEnemy9();
    virtual void CreateEnemy109();
    virtual void CreateEnemy11();
    virtual void createEnemy12();
    virtual void createEnemy113();
    virtual void CreateEnemy13();

    int32_t mState = 0;
    int32_t mCounter = 0;
    double angle = 0;
    int32_t radius = 0;
    int32_t miscCounter = 0;

private:
    void UseModel(int32_t type, const platform::Ref<platform::Object3D>& model, double scale,
                  bool backFaces = false);
    void CreateRock300();
    void CreateCrossingUfo301();
    void Drift(double bound);
    void Tumble();
    void AnimateDiver();
    void AnimateShaker();
    void AnimateLooper();
    void AnimateCircler();
    void AnimateRunner();
    void AnimateInvader();
    void AnimateMiniBoss();
    // Builds a child of the type at this enemy's position and launches it.
    void LaunchChild(int32_t typeCode);
    // Appends a child to the running main game and its object to the shared view.
    static void Launch(const platform::Ref<EnemyShipClass>& child);
};
