#pragma once
// The static helper class: the log line and small stateless helpers.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/Enumerations.h"
#include "platform/core/Math.h"
#include "platform/core/Task.h"
#include "platform/physics/Physics.h"
#include "platform/web/WebForm.h"

namespace tinyxml2 {
class XMLDocument;
class XMLNode;
}  // namespace tinyxml2

namespace Quenby::Platform {
class AssetBundle;
class Texture2D;
class WebRequest;
struct Prefab;
}  // namespace Quenby::Platform

namespace Quenby {

class BaseEntity;

class Utils {
public:
    Utils() = delete;

    // One informational line in the engine's log, every call.
    static void DebugLog(std::string_view msg);

    // ---- device, file-name and text helpers ----

    // Replaces NUL, "/" and each of \|!"£$%&/()='?^[]*{}°§ by one "_" (code points of UTF-8
    // text: the length in characters does not change). Logs the input.
    static std::string GetSafeFilename(std::string_view fileName);
    // Physical screen diagonal of the device profile, in inches; logs it.
    static float DeviceDiagonalSizeInInches();
    // A diagonal of more than 6.5 inches.
    static bool IAmTablet();
    // The device's unique identifier, or "0" when it reads "n/a".
    static std::string GetUniqueId();
    // There is no telephony identifier on this platform: the device's unique identifier. Logs it.
    static std::string GetIMEI();
    // "http:..." becomes "https:..."; anything else is returned unchanged.
    static std::string MakeUrlSure(std::string_view url);
    // The length in bytes of the file at `fileUrl` (a local path); 0 when there is no file.
    static float LocalFileSize(const std::string& fileUrl);
    static bool IntToBool(std::int32_t value) { return value > 0; }
    static std::int32_t BoolToInt(bool value) { return value ? 1 : 0; }
    // XML as text, without indentation or an added declaration.
    static std::string XmlToString(const tinyxml2::XMLDocument& document);
    static std::string XmlnodeToString(const tinyxml2::XMLNode& node);
    static std::string XmlnodeListToString(std::span<const tinyxml2::XMLNode* const> nodes);

    // ---- angle, interpolation, ray-cast, time-text and shuffle helpers ----

    // -180..180 by one step: a > 180 gives a - 360, a < -180 gives a + 360.
    static float RemapRotation(float angle);
    static Platform::Vec3 RemapRotation(Platform::Vec3 angles);
    // The line through (x0, y0) and (x1, y1) at x, extrapolated outside [x0, x1].
    static float LinePassingBy(float x, float x0, float y0, float x1, float y1);
    // The piecewise-linear function through the points (x0, y0, x1, y1, ...), x ascending; flat
    // before the first and after the last point; 0 without points.
    static float PolygonalChain(float x, std::span<const float> coords);
    // The first collider hit within `maxDistance` whose layer is in the mask `targetLayer`.
    static std::optional<Platform::RaycastHit> RayCast(Platform::Vec3 origin, Platform::Vec3 dir, float maxDistance,
                                                       std::int32_t targetLayer);
    // The entity on the object of the collider hit, or nullptr.
    static BaseEntity* RayCastEntity(Platform::Vec3 origin, Platform::Vec3 dir, float maxDistance,
                                     std::int32_t targetLayer);
    // Seconds as "SS", "MM:SS" or "HH:MM:SS" (each part at least two digits). The flags are not used.
    // NaN and infinities (an unknown duration) give "--"; hours stop at 2 000 000 000.
    static std::string FormatTime(float tm, bool bHours = true, bool bMinutes = true);
    // A film's length to the nearest second as "M:SS" or "H:MM:SS" ("0:12", "1:02:05"), as a
    // badge shows it; "" for no length (0, negative, NaN or infinite).
    static std::string FormatLength(float seconds);
    // Shuffles `items` in place (forward Fisher-Yates, time-seeded generator).
    template <typename Items>
    static void Randomize(Items& items) {
        std::vector<std::size_t> picks = ShufflePicks(std::size(items));
        for (std::size_t i = 0; i < picks.size(); ++i) std::swap(items[i], items[picks[i]]);
    }

    // ---- easing curves: elapsed time t, start value b, total change c, duration d ----

    static double Linear(double t, double b, double c, double d);
    static double ExpoEaseOut(double t, double b, double c, double d);
    static double ExpoEaseIn(double t, double b, double c, double d);
    static double ExpoEaseInOut(double t, double b, double c, double d);
    static double ExpoEaseOutIn(double t, double b, double c, double d);
    static double CircEaseOut(double t, double b, double c, double d);
    static double CircEaseIn(double t, double b, double c, double d);
    static double CircEaseInOut(double t, double b, double c, double d);
    static double CircEaseOutIn(double t, double b, double c, double d);
    static double QuadEaseOut(double t, double b, double c, double d);
    static double QuadEaseIn(double t, double b, double c, double d);
    static double QuadEaseInOut(double t, double b, double c, double d);
    static double QuadEaseOutIn(double t, double b, double c, double d);
    static double SineEaseOut(double t, double b, double c, double d);
    static double SineEaseIn(double t, double b, double c, double d);
    static double SineEaseInOut(double t, double b, double c, double d);
    static double SineEaseOutIn(double t, double b, double c, double d);
    static double CubicEaseOut(double t, double b, double c, double d);
    static double CubicEaseIn(double t, double b, double c, double d);
    static double CubicEaseInOut(double t, double b, double c, double d);
    static double CubicEaseOutIn(double t, double b, double c, double d);
    static double QuartEaseOut(double t, double b, double c, double d);
    static double QuartEaseIn(double t, double b, double c, double d);
    static double QuartEaseInOut(double t, double b, double c, double d);
    static double QuartEaseOutIn(double t, double b, double c, double d);
    static double QuintEaseOut(double t, double b, double c, double d);
    static double QuintEaseIn(double t, double b, double c, double d);
    static double QuintEaseInOut(double t, double b, double c, double d);
    static double QuintEaseOutIn(double t, double b, double c, double d);
    static double ElasticEaseOut(double t, double b, double c, double d);
    static double ElasticEaseIn(double t, double b, double c, double d);
    static double ElasticEaseInOut(double t, double b, double c, double d);
    static double ElasticEaseOutIn(double t, double b, double c, double d);
    static double BounceEaseOut(double t, double b, double c, double d);
    static double BounceEaseIn(double t, double b, double c, double d);
    static double BounceEaseInOut(double t, double b, double c, double d);
    static double BounceEaseOutIn(double t, double b, double c, double d);
    static double BackEaseOut(double t, double b, double c, double d);
    static double BackEaseIn(double t, double b, double c, double d);
    static double BackEaseInOut(double t, double b, double c, double d);
    static double BackEaseOutIn(double t, double b, double c, double d);

    // HTTP calls and resource loaders (src/net): resumable routines that the caller starts on its
    // own component and that end with it.
    using HttpResultReceiver =
        std::function<void(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError)>;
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
                                              std::shared_ptr<Platform::AssetBundle> bundle,
                                              PrefabReceiver onAssetLoaded);
    static Platform::Task LoadTextureFromBundle(std::string textureName, std::shared_ptr<Platform::AssetBundle> bundle,
                                                TextureReceiver onTextureLoaded);
    static Platform::Task LoadVRDevice(std::string newDevice, DeviceReceiver onVRDeviceLoaded);

private:
    // For each position i of a shuffle of n items, the position picked to swap with it.
    static std::vector<std::size_t> ShufflePicks(std::size_t n);
};

}  // namespace Quenby
