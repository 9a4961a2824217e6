// An array that a game function returned in its parameter block. The caller owns its memory and frees it
// through the engine allocator; this wrapper does that once, when it goes out of scope.
#pragma once

#include <cstdint>
#include <utility>

namespace Lanternwick {

void free_engine_memory(void* data);

template <typename T>
class EngineArray {
public:
    EngineArray() = default;
    EngineArray(T* data, std::int32_t count) : data_(data), count_(count), capacity_(count) {}
    EngineArray(T* data, std::int32_t count, std::int32_t capacity)
        : data_(data), count_(count), capacity_(capacity) {}
    EngineArray(const EngineArray&) = delete;
    EngineArray& operator=(const EngineArray&) = delete;
    EngineArray(EngineArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    EngineArray& operator=(EngineArray&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            count_ = std::exchange(other.count_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    ~EngineArray() { release(); }

    T* data() const { return data_; }
    std::int32_t count() const { return count_; }
    std::int32_t capacity() const { return capacity_; }

    // Frees the memory now (only a non-null, plausible pointer is handed to the allocator).
    void release() {
        free_engine_memory(data_);
        data_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

private:
    T* data_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
};

} // namespace Lanternwick
