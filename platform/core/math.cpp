/*
 * Builds, combines and reads back rotations as quaternions, and packs a rotation, scale and
 * translation into a matrix. Products apply the right-hand operand first, for quaternions and
 * matrices alike. Rotating a vector assumes a unit quaternion.
 */
#include "platform/core/math.h"

namespace tt {

float WrapAngle(float d) {
    float r = std::fmod(d, 360.0f);
    // fmod keeps the sign of its input: -90 becomes 270 here.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0;  // 359.99997 reads as 0, not as a near-full turn
    if (std::fabs(r) < 1e-4f) r = 0;
    return r;
}

Quat Quat::AxisAngle(Vec3 a, float degrees) {
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    float l = a.Length();
    // An axis without length has no direction, so the result is no rotation.
    if (l < 1e-9f) return {};
    return {a.x / l * s, a.y / l * s, a.z / l * s, std::cos(h)};
}

Quat Quat::Euler(Vec3 d) {
    // applied z first, then x, then y: q = qy * qx * qz
    return AxisAngle({0, 1, 0}, d.y) * AxisAngle({1, 0, 0}, d.x) * AxisAngle({0, 0, 1}, d.z);
}

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
}

Affine Affine::From(Quat q, Vec3 s, Vec3 t) {
    // the columns are the rotated, scaled unit axes
    Vec3 x = q * Vec3{s.x, 0, 0}, y = q * Vec3{0, s.y, 0}, z = q * Vec3{0, 0, s.z};
    Affine a;
    a.m[0][0] = x.x, a.m[0][1] = y.x, a.m[0][2] = z.x, a.m[0][3] = t.x;
    a.m[1][0] = x.y, a.m[1][1] = y.y, a.m[1][2] = z.y, a.m[1][3] = t.y;
    a.m[2][0] = x.z, a.m[2][1] = y.z, a.m[2][2] = z.z, a.m[2][3] = t.z;
    return a;
}

Affine Affine::operator*(const Affine& o) const {
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
            // The other matrix's translation is turned and scaled by this one before this one's
            // own is added.
            r.m[i][j] = j == 3 ? v + m[i][3] : v;
        }
    }
    return r;
}

Quat Quat::Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-9f) return {};
    return {x / l, y / l, z / l, w / l};
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (dot < 0) { b = {-b.x, -b.y, -b.z, -b.w}; dot = -dot; }
    // Close to parallel the sine below nears zero and the division loses precision, so a straight
    // blend is used.
    if (dot > 0.9995f)
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .Normalized();
    float th = std::acos(dot), s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Vec3 Quat::EulerAngles() const {
    // inverse of Euler(): rotation matrix of qy*qx*qz, read back in the same order
    float xx = x * x, yy = y * y, zz = z * z;
    float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    float m12 = 2 * (yz - wx);  // row 1, column 2
    // Rounding can push the value just past 1, where asin gives NaN.
    float sx = Clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.9999f) {
        ey = std::atan2(2 * (xz + wy), 1 - 2 * (xx + yy));
        ez = std::atan2(2 * (xy + wz), 1 - 2 * (xx + zz));
    } else {
        // With x near 90 or -90, y and z turn about the same axis and cannot be told apart, so y
        // takes the whole turn: (90, 30, 10) reads back as (90, 20, 0).
        ey = std::atan2(-2 * (xz - wy), 1 - 2 * (yy + zz));
        ez = 0;
    }
    return {WrapAngle(ex * kRad2Deg), WrapAngle(ey * kRad2Deg), WrapAngle(ez * kRad2Deg)};
}

}  // namespace tt
