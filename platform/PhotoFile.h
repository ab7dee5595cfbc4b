// A photo read for the picture editors: the file's kind checked by its signature, the size its
// header claims checked before any pixel is decoded, a JPEG decoded at the smallest of the
// decoder's scales that still gives the wanted shorter side, and the JPEG orientation tag.
#pragma once
#include "platform/PixelImage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace Platform {

// How the camera held the picture, as the JPEG's orientation tag (values 1 to 8) says: the side
// of the stored picture that is the top of the scene, and whether it is mirrored.
enum class ImageOrientation { Up, UpMirrored, Down, DownMirrored, LeftMirrored, Right, RightMirrored, Left };

// The orientation tag of a JPEG's Exif block; Up when there is none or it cannot be read.
ImageOrientation JpegOrientation(std::span<const std::uint8_t> bytes);

enum class PhotoError { None, Unreadable, NotAPicture, Damaged, TooLarge };

// The largest picture a photo may claim to be, and the largest file read.
inline constexpr int maxPhotoSide = 16384;
inline constexpr std::int64_t maxPhotoPixels = 120'000'000;
inline constexpr std::uintmax_t maxPhotoFileBytes = 64u << 20;
// Decoded pictures stay within this side whatever the photo's size.
inline constexpr int maxDecodedSide = 8192;

struct PhotoRead {
    PhotoError error = PhotoError::None;
    PixelImage picture;  // empty on an error
    ImageOrientation orientation = ImageOrientation::Up;
    int fileWidth = 0, fileHeight = 0;  // the size the file holds before any scaling
};

// `shorterSideAtLeast`: a JPEG is decoded at the smallest scale whose shorter side is at least
// that long (its full size when even that is shorter); 0 decodes at full size.
PhotoRead ReadPhoto(std::span<const std::uint8_t> bytes, int shorterSideAtLeast = 0);
PhotoRead ReadPhotoFile(const std::filesystem::path& path, int shorterSideAtLeast = 0);

// The message the player sees for an error.
std::u16string PhotoErrorText(PhotoError error);

// True for a name whose extension is one of the pictures the photo sources offer.
bool IsPictureFileName(const std::filesystem::path& path);

}  // namespace Platform
