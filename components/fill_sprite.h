#pragma once
// A picture on a four-corner mesh, revealed from one fixed border up to a moving point: the new paint of
// a wreck appears behind the roller as it passes, and hides again if the roller goes back.
#include <array>
#include <memory>

#include "platform/render/mesh_renderer.h"
#include "platform/core/object.h"
#include "platform/data/serialize.h"
#include "platform/render/texture.h"

namespace tt {

class FillSprite : public Component {
    TT_COMPONENT(FillSprite)
 public:
    // The border the picture is revealed from.
    enum class FixedBorder { Left, Right, Top, Bottom };

    FixedBorder _FixedBorder = FixedBorder::Left;
    std::shared_ptr<Texture> _Tex;  // the picture
    Ref<GameObject> _Pos;           // the moving point (the brush); nothing is drawn while it is missing

    void OnStart() override;
    void OnLateUpdate() override;

    // The revealed fraction, 0 to 1.
    float rate() const { return m_Rate; }
    // The point as last clamped to the picture, in the world.
    Vec3 clampedPoint() const { return m_Pos; }

 private:
    MeshRenderer* Holder();
    void Build();
    void Hide();
    float m_Rate = 0;
    FixedBorder m_LastFB = FixedBorder::Left;
    std::shared_ptr<Texture> m_LastTex;
    bool m_Built = false;
    Vec3 m_Pos;
    std::array<Vec3, 4> m_Vs{};   // corners in the object's own space
    std::array<Vec2, 4> m_UVs{};
    Ref<MeshRenderer> m_Mesh;
    float m_Width = 0, m_Height = 0;
    bool m_WarnedNoTex = false;
};
TT_ENUM(FillSprite::FixedBorder, Left, Right, Top, Bottom)

}  // namespace tt
