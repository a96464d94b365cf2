#include "platform/gl/VideoSurfaces.h"

#include <algorithm>

#include "platform/core/ComponentCast.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/gl/GlTextureCache.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureSource.h"
#include "platform/video/VideoPlayer.h"

namespace Quenby::Platform {

namespace {

// A player as the source of its texture.
class PlayerFrames : public TextureSource {
public:
    PlayerFrames(Handle<VideoPlayer> player, GlProcAddress procAddress)
        : m_player(std::move(player)), m_procAddress(procAddress) {}
    int Width() const override { return Side(&VideoPlayer::VideoWidth); }
    int Height() const override { return Side(&VideoPlayer::VideoHeight); }
    bool RenderInto(unsigned framebuffer, int width, int height) override {
        VideoPlayer* player = m_player.Get();
        if (!player) return false;
        GlFramebuffer target;
        target.getProcAddress = [](void* context, const char* name) {
            return reinterpret_cast<GlProcAddress>(context)(name);
        };
        target.context = reinterpret_cast<void*>(m_procAddress);
        target.fbo = static_cast<int>(framebuffer);
        target.width = width;
        target.height = height;
        // Texture rows count from the bottom, as OpenGL's do; decoders write the top row first.
        target.flipY = true;
        return player->RenderToFramebuffer(target);
    }

private:
    int Side(int (VideoPlayer::*side)() const) const {
        const VideoPlayer* player = m_player.Get();
        int value = player ? (player->*side)() : 0;
        return value > 0 ? value : VideoSurfaces::kPlaceholderSide;
    }

    Handle<VideoPlayer> m_player;
    GlProcAddress m_procAddress;
};

}  // namespace

std::map<const Material*, std::shared_ptr<Texture2D>> VideoSurfaces::Gather(Engine& engine, GlTextureCache& textures) {
    std::map<const Material*, std::shared_ptr<Texture2D>> shown;
    std::vector<VideoPlayer*> players;
    engine.VisitActiveObjects([&](SceneObject& object) {
        for (const auto& c : object.Components())
            if (auto* player = ComponentCast<VideoPlayer>(c.get());
                player && player->Enabled() && player->IsInitialised() && player->Output() == VideoOutput::OpenGL)
                players.push_back(player);
    });
    for (VideoPlayer* player : players) {
        Surface& surface = m_surfaces[player];
        if (surface.player.Get() != player) {
            surface.player = player->GetHandle<VideoPlayer>();
            surface.texture = std::make_shared<Texture2D>(1, 1);
            surface.texture->SetPixel(0, 0, {0, 0, 0, 255});
            surface.texture->Apply(false);
            surface.texture->source = std::make_shared<PlayerFrames>(surface.player, m_procAddress);
        }
        textures.Get(surface.texture, engine.FrameCount());
        for (const auto& material : player->targetMaterials)
            if (material) shown[material.get()] = surface.texture;
    }
    // Surfaces of players gone or no longer drawing are let go.
    std::erase_if(m_surfaces, [&](const auto& item) {
        return std::find(players.begin(), players.end(), item.first) == players.end();
    });
    return shown;
}

}  // namespace Quenby::Platform
