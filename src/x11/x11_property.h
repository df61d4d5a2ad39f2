// Memory that Xlib hands out, and window properties read by type. Another client can give any
// property any type, format and length (on the root window, on its own windows, and on the
// library's windows too), so no byte of a property is used before its shape has been checked.
#pragma once

#include <X11/Xlib.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <span>

// Owns one block that Xlib (or an extension library) allocated, released with the matching
// function on every path out of the scope: XFree unless another is named.
template <typename T, auto Release = &XFree>
class XOwner {
public:
    XOwner() = default;
    explicit XOwner(T* pointer) : pointer_(pointer) {}
    XOwner(const XOwner&) = delete;
    XOwner& operator=(const XOwner&) = delete;
    ~XOwner() { reset(); }
    void reset(T* pointer = nullptr) {
        if (pointer_) Release(pointer_);
        pointer_ = pointer;
    }
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T& operator[](size_t index) const { return pointer_[index]; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    T* pointer_ = nullptr;
};

// A property value as XGetWindowProperty hands it back, not yet checked: size is the number of
// bytes that really lie at data.
struct PropertyValue {
    Atom type = None;  // None: the property does not exist
    int format = 0;
    unsigned long count = 0;
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// The C type of one item of each format as Xlib delivers it: format 32 comes as longs on every
// architecture, so on x86-64 each item takes eight bytes.
template <int Format>
struct PropertyItem;
template <>
struct PropertyItem<8> {
    using Type = unsigned char;
};
template <>
struct PropertyItem<16> {
    using Type = short;
};
template <>
struct PropertyItem<32> {
    using Type = long;
};

// Bytes one item of the format takes in Xlib's copy; 0 for a format that does not exist.
size_t _tovuX11PropertyItemSize(int format);

// True when the value has the type (any type for AnyPropertyType) and the format asked for,
// between minCount and maxCount items, and that many items really lie in its bytes. A value
// of another shape counts as absent. Needs no display.
bool _tovuX11PropertyHasShape(const PropertyValue& value, Atom type, int format,
                              unsigned long minCount, unsigned long maxCount);

// The items of a value of the expected shape; nothing when it has another.
template <int Format>
std::optional<std::span<const typename PropertyItem<Format>::Type>> propertyItems(
    const PropertyValue& value, Atom type, unsigned long minCount = 0,
    unsigned long maxCount = ULONG_MAX) {
    using Item = typename PropertyItem<Format>::Type;
    if (!_tovuX11PropertyHasShape(value, type, Format, minCount, maxCount)) return std::nullopt;
    if (value.count == 0) return std::span<const Item>();
    return std::span<const Item>(reinterpret_cast<const Item*>(value.data), value.count);
}

// One property read from the server and held until the reader goes. Requests on another
// client's window, or for a property another client named, run under the caller's error trap.
class TovuPropertyReaderX11 {
public:
    // Reads the whole property, deleting it afterwards when asked. A value of more than
    // maxBytes (counted as on the wire) is not taken: it keeps its type but has no items of
    // any format (and is still deleted when asked), so that another client cannot make the
    // library copy unbounded amounts. False when there is no usable value: the property does
    // not exist, is too large, or could not be read (the window or the atom does not exist).
    bool read(Window window, Atom property, bool remove = false, size_t maxBytes = LONG_MAX);

    const PropertyValue& value() const { return value_; }
    Atom type() const { return value_.type; }
    bool present() const { return value_.type != None; }

    template <int Format>
    auto items(Atom type, unsigned long minCount = 0, unsigned long maxCount = ULONG_MAX) const {
        return propertyItems<Format>(value_, type, minCount, maxCount);
    }

private:
    PropertyValue value_;
    XOwner<unsigned char> data_;
};
