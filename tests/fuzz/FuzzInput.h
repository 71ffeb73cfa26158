#pragma once
// Decodes the fuzzer's bytes: the values of an input's statements.
#include <QString>
#include <Qt>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "DateTime.h"

namespace fuzz {

// Takes values from the front of the input, zeros once it runs out, so that hand-made
// seeds read as plain sequences of operations. Each value is taken in a statement of its
// own: the order in which function arguments are evaluated differs between compilers.
class Input {
public:
    Input(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return size_ == 0; }
    template <typename T>
    T Take() {
        T value{};
        const size_t n = std::min(sizeof(T), size_);
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

private:
    const std::uint8_t* data_;
    size_t size_;
};

// Shift, Control and Alt from bits 4 to 6.
Qt::KeyboardModifiers KeysOf(std::uint8_t how);
// A locale name from a table, or a few raw bytes.
QString LocaleName(Input& in);
// A date for MarkDays, SetToday and the bounds: near the calendar's year, one of the edges,
// or any double.
TDateTime MarkDate(Input& in, int year);
// A mark's name or details, from the low four bits.
QString MarkText(std::uint8_t choice);
QString FontName(std::uint8_t choice);
int FontValue(std::uint8_t choice);

}  // namespace fuzz
