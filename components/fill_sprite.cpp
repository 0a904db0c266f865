#include "components/fill_sprite.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/data/registry.h"

namespace tt {

void FillSprite::OnStart() {
    m_LastTex = _Tex;
    m_Mesh.Reset(Holder());
    Hide();  // nothing is painted until a brush is given
}

// Runs after the tweens of the frame, so the revealed edge sits exactly under the brush.
void FillSprite::OnLateUpdate() {
    if (!_Pos) {
        Hide();
        return;
    }
    if (!_Tex) {
        if (!m_WarnedNoTex) {
            m_WarnedNoTex = true;
            LogWarning("FillSprite on '" + gameObject().Path() + "': field '_Tex' has no picture; nothing is drawn");
        }
        Hide();
        return;
    }
    if (!m_Built || _FixedBorder != m_LastFB || _Tex != m_LastTex) Build();
    MeshRenderer* holder = Holder();
    if (!holder) return;

    // the point in the picture's own space, clamped to the picture (the object's pose may be scaled)
    Vec3 p = transform().InverseTransformPoint(_Pos->transform().position());
    float hw = m_Width / 2, hh = m_Height / 2;
    p.x = Clamp(p.x, -hw, hw);
    p.y = Clamp(p.y, -hh, hh);
    m_Pos = transform().TransformPoint({p.x, p.y, 0});
    m_Pos.z = _Pos->transform().position().z;
    switch (_FixedBorder) {
        case FixedBorder::Left:
            m_Rate = (p.x + hw) / m_Width;
            m_UVs[2].x = m_UVs[3].x = m_Rate;
            m_Vs[2].x = m_Vs[3].x = p.x;
            break;
        case FixedBorder::Right:
            m_Rate = (hw - p.x) / m_Width;
            m_UVs[0].x = m_UVs[1].x = 1 - m_Rate;
            m_Vs[0].x = m_Vs[1].x = p.x;
            break;
        case FixedBorder::Top:
            m_Rate = (hh - p.y) / m_Height;
            m_UVs[1].y = m_UVs[3].y = 1 - m_Rate;
            m_Vs[1].y = m_Vs[3].y = p.y;
            break;
        case FixedBorder::Bottom:
            m_Rate = (p.y + hh) / m_Height;
            m_UVs[0].y = m_UVs[2].y = m_Rate;
            m_Vs[0].y = m_Vs[2].y = p.y;
            break;
    }
    holder->mesh.vertices.assign(m_Vs.begin(), m_Vs.end());
    holder->mesh.uv.assign(m_UVs.begin(), m_UVs.end());
    holder->mesh.triangles = {0, 1, 2, 2, 1, 3};
}

MeshRenderer* FillSprite::Holder() {
    if (!m_Mesh) {
        MeshRenderer* r = GetComponent<MeshRenderer>();
        m_Mesh.Reset(r ? r : gameObject().AddComponent<MeshRenderer>());
    }
    return m_Mesh.get();
}

// A fresh quad the size of the picture (100 of its source pixels a unit), showing all of it.
void FillSprite::Build() {
    m_LastFB = _FixedBorder;
    m_LastTex = _Tex;
    m_Built = true;
    float scale = _Tex->rasterScale() > 0 ? _Tex->rasterScale() : 1;
    m_Width = _Tex->width() / scale * 0.01f;
    m_Height = _Tex->height() / scale * 0.01f;
    float hw = m_Width / 2, hh = m_Height / 2;
    m_Vs = {Vec3{-hw, hh, 0}, Vec3{-hw, -hh, 0}, Vec3{hw, hh, 0}, Vec3{hw, -hh, 0}};
    m_UVs = {Vec2{0, 1}, Vec2{0, 0}, Vec2{1, 1}, Vec2{1, 0}};
    if (MeshRenderer* holder = Holder()) {
        holder->sprite.reset();
        holder->texture = _Tex;
    }
}

void FillSprite::Hide() {
    if (MeshRenderer* holder = m_Mesh.get()) holder->mesh.Clear();
}

TT_REGISTER_COMPONENT(FillSprite) {
    t.Field("_FixedBorder", &FillSprite::_FixedBorder);
    t.Field("_Tex", &FillSprite::_Tex);
    t.Field("_Pos", &FillSprite::_Pos);
}

}  // namespace tt
