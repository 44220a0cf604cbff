/*
 * Builds a camera's view transform and perspective lens from an object and a viewport size, then
 * derives from them an OpenGL projection matrix and a world ray for any pixel. Make clamps its
 * inputs so that the other two methods never divide by zero or take the tangent of a right angle.
 * ProjectionMatrix and PixelRay read the same field of view and aspect, so a ray cast through a
 * pixel matches what that pixel shows.
 */
#include "platform/scene/ViewProjection.h"

#include "platform/scene/Object3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

ViewProjection ViewProjection::Make(const Object3D& camera, double fieldOfView, double hither,
                                    double yon, int width, int height) {
    ViewProjection vp;
    // A zero or negative size becomes 1, which keeps the aspect and PixelRay's divisions finite.
    vp.width = std::max(1, width);
    vp.height = std::max(1, height);
    vp.aspect = double(vp.width) / vp.height;
    // This range keeps tan(fieldOfView / 2) finite and positive.
    vp.fieldOfView = std::clamp(fieldOfView, 0.01, 179.0);
    vp.farPlane = yon > 0 ? yon : 1000.0;
    // The floor bounds far/near to 10000; for example, hither 0 and yon 1000 give a near plane of
    // 0.1.
    vp.nearPlane = std::max(hither, vp.farPlane / 10000.0);
    // This is reached only when hither is at least yon.
    if (vp.nearPlane >= vp.farPlane)
        vp.nearPlane = vp.farPlane / 10000.0;

    // The eye's axes are the camera's -X (right), +Y (up) and -Z (back).
    const auto r = RotationMatrix(camera.Orientation());
    const double flip[3] = {-1, 1, -1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            vp.view.linear[row][col] = flip[row] * r[col][row];
    vp.eye = camera.Position();
    // The offset is -R·eye, so the eye maps to the origin of eye space.
    vp.view.offset = -vp.view.ApplyLinear(vp.eye);
    return vp;
}

std::array<float, 16> ViewProjection::ProjectionMatrix() const {
    // f is the cotangent of half the field of view; 90 degrees gives f = 1.
    const double f = 1.0 / std::tan(fieldOfView * std::numbers::pi / 360.0);
    const double n = nearPlane, fa = farPlane;
    std::array<float, 16> m{};
    m[0] = float(f / aspect);
    m[5] = float(f);
    m[10] = float((fa + n) / (n - fa));
    // This column-major slot (column 2, row 3) makes clip w equal -z, the depth in front of the
    // eye.
    m[11] = -1.0f;
    m[14] = float(2.0 * fa * n / (n - fa));
    return m;
}

void ViewProjection::PixelRay(double x, double y, Vector3D& origin, Vector3D& direction) const {
    const double t = std::tan(fieldOfView * std::numbers::pi / 360.0);
    // The +0.5 aims at the pixel centre; x = 0 with width 640 gives -1 + 1/640.
    const double ndcX = (x + 0.5) / width * 2.0 - 1.0;
    const double ndcY = 1.0 - (y + 0.5) / height * 2.0;
    // A z of -1 makes one unit of the ray parameter one unit of depth.
    const Vector3D eyeDirection(ndcX * t * aspect, ndcY * t, -1.0);
    // The view is a rotation, so its transpose takes eye directions back to the world.
    const auto& m = view.linear;
    direction = {m[0][0] * eyeDirection.X + m[1][0] * eyeDirection.Y + m[2][0] * eyeDirection.Z,
                 m[0][1] * eyeDirection.X + m[1][1] * eyeDirection.Y + m[2][1] * eyeDirection.Z,
                 m[0][2] * eyeDirection.X + m[1][2] * eyeDirection.Y + m[2][2] * eyeDirection.Z};
    origin = eye;
}

} // namespace platform
