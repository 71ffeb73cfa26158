#include "Font.h"

#include "Graphics.h"

TFont::TFont()
    : name_(QStringLiteral("System")),
      height_(-13),
      color_(clWindowText),
      description_{name_, height_, style_} {}

void TFont::SetName(const QString& name) {
    if (name != name_) {
        name_ = name;
        Changed();
    }
}

void TFont::SetHeight(int height) {
    if (height != height_) {
        height_ = height;
        Changed();
    }
}

// Negated before scaling, in 64 bits: the negation of the lowest int does not fit an int.
int TFont::Size() const {
    return MulDivRounded(-static_cast<std::int64_t>(height_), 72, pixelsPerInch_);
}

void TFont::SetSize(int points) {
    SetHeight(MulDivRounded(-static_cast<std::int64_t>(points), pixelsPerInch_, 72));
}

void TFont::SetColor(TColor color) {
    if (color != color_) {
        color_ = color;
        // The description has no colour: a paint changes the colour for almost every text,
        // and copying the name each time showed in its profile.
        Notify();
    }
}

void TFont::SetStyle(TFontStyles style) {
    if (style != style_) {
        style_ = style;
        Changed();
    }
}

void TFont::Assign(const TFont& source) {
    if (source.name_ == name_ && source.height_ == height_ && source.color_ == color_ &&
        source.style_ == style_) {
        return;
    }
    name_ = source.name_;
    height_ = source.height_;
    color_ = source.color_;
    style_ = source.style_;
    Changed();
}

void TFont::Changed() {
    description_ = {name_, height_, style_};
    Notify();
}

void TFont::Notify() {
    if (OnChange) {
        OnChange();
    }
}
