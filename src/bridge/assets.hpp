#pragma once
// Files served at the root of the page's origin.
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace tv::bridge {

struct Asset {
  std::string_view path;  // "/index.html", "/assets/main.js"
  std::string_view data;
};

using AssetLookup = std::function<std::optional<Asset>(std::string_view path)>;

// The file of `assets` served for a request path; "/" is the page itself.
std::optional<Asset> findAsset(std::span<const Asset> assets, std::string_view path);

std::string_view contentType(std::string_view path);

// The page's build output, embedded in the executable (generated at build time).
std::span<const Asset> pageAssets();

}  // namespace tv::bridge
