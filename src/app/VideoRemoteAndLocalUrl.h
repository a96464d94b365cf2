#pragma once
// One video of the pre-download: its address and the full path of its local copy.

#include <string>

namespace Quenby {

struct VideoRemoteAndLocalUrl {
    VideoRemoteAndLocalUrl(std::string remUrl, std::string locPath)
        : remoteUrl(std::move(remUrl)), localPath(std::move(locPath)) {}

    std::string remoteUrl;
    std::string localPath;
};

}  // namespace Quenby
