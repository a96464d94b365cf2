#pragma once
// The static helper class: the log line and small stateless helpers.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/Enumerations.h"
#include "platform/Task.h"
#include "platform/WebForm.h"

namespace Quenby::Platform {
class AssetBundle;
class Texture2D;
class WebRequest;
struct Prefab;
}  // namespace Quenby::Platform

namespace Quenby {

class Utils {
public:
    Utils() = delete;

    // One informational line in the engine's log, every call.
    static void DebugLog(std::string_view msg);

    // -180..180 by one step: a > 180 gives a - 360, a < -180 gives a + 360.
    static float RemapRotation(float angle);

    // HTTP calls and resource loaders (src/net): resumable routines that the caller starts on its
    // own component and that end with it.
    using HttpResultReceiver = std::function<void(RemoteCallId methodId, const std::string& txtResult,
                                                  const std::string& txtError)>;
    using HttpHeaders = std::map<std::string, std::string>;
    static Platform::Task HttpCall(std::string url, RemoteCallId methodId, HttpResultReceiver onHttpResult,
                                   Platform::WebForm form, HttpHeaders headers, float timeout);
    static Platform::Task HttpCallGet(std::string url, RemoteCallId methodId, HttpResultReceiver onHttpResult,
                                      Platform::WebForm form, float timeout);

    using RequestReceiver = std::function<void(const Platform::WebRequest& finished)>;
    using ProgressReceiver = std::function<void(float fraction)>;
    using BundleReceiver = std::function<void(const std::string& bundleName, std::shared_ptr<Platform::AssetBundle>)>;
    using PrefabReceiver = std::function<void(const std::string& assetName, const Platform::Prefab* asset)>;
    using TextureReceiver = std::function<void(const std::string& textureName, std::shared_ptr<Platform::Texture2D>)>;
    using DeviceReceiver = std::function<void(const std::string& deviceName)>;
    static Platform::Task LoadTexture(std::string uri, RequestReceiver onLoadMovieResult,
                                      ProgressReceiver onAssetBundleProgress);
    static Platform::Task LoadMovie(std::string url, RequestReceiver onLoadMovieResult);
    static Platform::Task LoadFile(std::string url, RequestReceiver onLoadResult, ProgressReceiver onLoadingProgress);
    static Platform::Task LoadAssetBundle(std::string bundleName, std::string url, std::int32_t version,
                                          BundleReceiver onAssetBundleLoaded, ProgressReceiver onAssetBundleProgress);
    static Platform::Task LoadAssetFromBundle(std::string assetName, std::string assetPath,
                                              std::shared_ptr<Platform::AssetBundle> bundle, PrefabReceiver onAssetLoaded);
    static Platform::Task LoadTextureFromBundle(std::string textureName, std::shared_ptr<Platform::AssetBundle> bundle,
                                                TextureReceiver onTextureLoaded);
    static Platform::Task LoadVRDevice(std::string newDevice, DeviceReceiver onVRDeviceLoaded);
};

}  // namespace Quenby
