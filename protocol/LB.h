// Byte order between the host and the wire. Every integer of the protocol travels big-endian
// (network order) except one field of one request, which is written with the host's little
// order deliberately (see PacketDeleteRequestOutput).
#pragma once
#include <bit>
#include <cstdint>

namespace LettrixGame {

class LB {
public:
    LB() = delete;

    // Host to network order: the returned value's bytes in memory are the wire bytes.
    static constexpr std::uint16_t convertToOutput(std::uint16_t value) { return ToBig(value); }
    static constexpr std::uint32_t convertToOutput(std::uint32_t value) { return ToBig(value); }
    static constexpr std::uint64_t convertToOutput(std::uint64_t value) { return ToBig(value); }
    // Network to host order; the same swap, named for the reader's side.
    static constexpr std::uint16_t convertToInput(std::uint16_t value) { return ToBig(value); }
    static constexpr std::uint32_t convertToInput(std::uint32_t value) { return ToBig(value); }
    static constexpr std::uint64_t convertToInput(std::uint64_t value) { return ToBig(value); }

private:
    template <typename T>
    static constexpr T Swap(T value) {
        T swapped = 0;
        for (unsigned k = 0; k < sizeof(T); ++k) {
            swapped = static_cast<T>((swapped << 8) | (value & 0xFF));
            value = static_cast<T>(value >> 8);
        }
        return swapped;
    }
    template <typename T>
    static constexpr T ToBig(T value) {
        static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
        if constexpr (std::endian::native == std::endian::big) {
            return value;
        } else {
            return Swap(value);
        }
    }
};

}  // namespace LettrixGame
