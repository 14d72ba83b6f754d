#include "platform/model/GltfLayout.h"

#include "platform/reflect/Reflect.h"
#include "platform/scene/DataFile.h"

#include <climits>
#include <optional>
#include <vector>

namespace nf {

namespace {

// The reader keeps counts, indices and offsets in 32-bit integers: a model of a phone game
// never comes near 2 GB, so a larger number is a broken or hostile file.
constexpr uint64_t kMaxNumber = INT_MAX;

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw DataError(file + ": " + what);
}

// Bytes a component of an accessor's `componentType` takes; 0 for a type glTF 2.0 does not
// define.
uint64_t ComponentSize(uint64_t componentType) {
  switch (componentType) {
    case 5120:  // BYTE
    case 5121:  // UNSIGNED_BYTE
      return 1;
    case 5122:  // SHORT
    case 5123:  // UNSIGNED_SHORT
      return 2;
    case 5125:  // UNSIGNED_INT
    case 5126:  // FLOAT
      return 4;
    default:
      return 0;
  }
}

// Components an element of an accessor's `type` holds; 0 for an unknown type.
uint64_t ComponentCount(const std::string& type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  if (type == "VEC4" || type == "MAT2") return 4;
  if (type == "MAT3") return 9;
  if (type == "MAT4") return 16;
  return 0;
}

class Layout {
 public:
  Layout(const Json& root, uint64_t binarySize, const std::string& file)
      : root_(root), binarySize_(binarySize), file_(file) {}

  void Check() {
    if (!root_.is_object()) Fail("the JSON chunk does not hold an object");
    CheckBuffers();
    CheckViews();
    CheckAccessors();
    CheckImages();
    CheckNumbers(root_, "");
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { nf::Fail(file_, what); }

  // The entries of the top-level list `name` (none when it is left out), each an object.
  const Json& List(const char* name) const {
    static const Json none = Json::array();
    const auto it = root_.find(name);
    if (it == root_.end()) return none;
    if (!it->is_array()) Fail(std::string(name) + " is not a list");
    for (size_t i = 0; i < it->size(); ++i)
      if (!(*it)[i].is_object())
        Fail(std::string(name) + "[" + std::to_string(i) + "] is not an object");
    return *it;
  }

  // The whole number of 0 or more in `o[field]`; `fallback` when the field is left out (none:
  // the field is required).
  uint64_t Unsigned(const Json& o, const char* field, const std::string& where,
                    std::optional<uint64_t> fallback) const {
    const auto it = o.find(field);
    if (it == o.end()) {
      if (!fallback) Fail(where + " has no " + field);
      return *fallback;
    }
    if (!it->is_number_unsigned())
      Fail(where + "." + field + " is " + it->dump() + ", not a whole number of 0 or more");
    return it->get<uint64_t>();
  }

  // The entry of a list of `count` named by `o[field]`; none when the field is left out and
  // not required.
  std::optional<uint64_t> Index(const Json& o, const char* field, const std::string& where,
                                uint64_t count, const char* kind, bool required) const {
    if (!required && !o.contains(field)) return std::nullopt;
    const uint64_t index = Unsigned(o, field, where, std::nullopt);
    if (index >= count)
      Fail(where + "." + field + " is " + std::to_string(index) + ", but the file has " +
           std::to_string(count) + " " + kind + "s");
    return index;
  }

  // Each buffer's length, checked against the bytes behind it.
  void CheckBuffers() {
    const Json& buffers = List("buffers");
    for (size_t i = 0; i < buffers.size(); ++i) {
      const Json& b = buffers[i];
      const std::string where = "buffers[" + std::to_string(i) + "]";
      const uint64_t length = Unsigned(b, "byteLength", where, std::nullopt);
      if (length == 0) Fail(where + ".byteLength is 0; a buffer holds at least one byte");
      // A buffer named by a uri is read by the glTF reader, which checks that it holds exactly
      // its byteLength; the first without one is the file's binary chunk.
      if (!b.contains("uri")) {
        if (i != 0) Fail(where + " has no uri; only the first buffer is the binary chunk");
        if (length > binarySize_)
          Fail(where + ".byteLength is " + std::to_string(length) +
               ", but the binary chunk holds " + std::to_string(binarySize_) + " bytes");
      }
      bufferLengths_.push_back(length);
    }
  }

  // Each buffer view lies inside its buffer.
  void CheckViews() {
    const Json& views = List("bufferViews");
    for (size_t i = 0; i < views.size(); ++i) {
      const Json& v = views[i];
      const std::string where = "bufferViews[" + std::to_string(i) + "]";
      const uint64_t buffer = *Index(v, "buffer", where, bufferLengths_.size(), "buffer", true);
      const uint64_t size = bufferLengths_[buffer];
      const uint64_t offset = Unsigned(v, "byteOffset", where, 0);
      const uint64_t length = Unsigned(v, "byteLength", where, std::nullopt);
      const uint64_t stride = Unsigned(v, "byteStride", where, 0);
      const std::string holds =
          "buffer " + std::to_string(buffer) + ", which holds " + std::to_string(size) + " bytes";
      if (offset >= size)
        Fail(where + ".byteOffset is " + std::to_string(offset) + ", past the end of " + holds);
      if (length == 0) Fail(where + ".byteLength is 0; a buffer view holds at least one byte");
      // Compared so that no sum can overflow, whatever the numbers.
      if (length > size - offset)
        Fail(where + ".byteLength is " + std::to_string(length) + ": from byteOffset " +
             std::to_string(offset) + " it reaches past the end of " + holds);
      if (v.contains("byteStride") && (stride < 4 || stride > 252 || stride % 4 != 0))
        Fail(where + ".byteStride is " + std::to_string(stride) +
             ", not a multiple of 4 from 4 to 252");
      views_.push_back({length, stride});
    }
  }

  // `count` elements of `element` bytes, `stride` apart from `offset` (its field named by
  // `offsetField`), fit in buffer view `view`.
  void CheckRange(const std::string& where, const char* offsetField, uint64_t offset, uint64_t view,
                  uint64_t count, uint64_t element, uint64_t stride) const {
    const uint64_t length = views_[view].length;
    const std::string holds = "buffer view " + std::to_string(view) + ", which holds " +
                              std::to_string(length) + " bytes";
    if (offset >= length)
      Fail(where + "." + offsetField + " is " + std::to_string(offset) + ", past the end of " +
           holds);
    if (count == 0) return;
    // count is at most kMaxAccessorElements and stride at most 252: no overflow.
    const uint64_t need = stride * (count - 1) + element;
    if (need > length - offset)
      Fail(where + " is out of range: count " + std::to_string(count) + " from " + offsetField +
           " " + std::to_string(offset) + " needs " + std::to_string(need) + " bytes of " + holds);
  }

  // Each accessor's elements, and those of its sparse part, lie inside their buffer views.
  void CheckAccessors() const {
    const Json& accessors = List("accessors");
    for (size_t i = 0; i < accessors.size(); ++i) {
      const Json& a = accessors[i];
      const std::string where = "accessors[" + std::to_string(i) + "]";
      const uint64_t componentType = Unsigned(a, "componentType", where, std::nullopt);
      const uint64_t componentSize = ComponentSize(componentType);
      if (componentSize == 0)
        Fail(where + ".componentType is " + std::to_string(componentType) +
             ", not a component type of glTF 2.0");
      const auto type = a.find("type");
      const uint64_t components =
          type != a.end() && type->is_string() ? ComponentCount(type->get<std::string>()) : 0;
      if (components == 0)
        Fail(where + ".type is " + (type == a.end() ? "missing" : type->dump()) +
             ", not SCALAR, VEC2, VEC3, VEC4, MAT2, MAT3 or MAT4");
      const uint64_t count = Unsigned(a, "count", where, std::nullopt);
      if (count == 0) Fail(where + ".count is 0; an accessor holds at least one element");
      if (count > kMaxAccessorElements)
        Fail(where + ".count is " + std::to_string(count) + ", more than the " +
             std::to_string(kMaxAccessorElements) + " elements an accessor may hold");
      const uint64_t element = componentSize * components;
      const uint64_t offset = Unsigned(a, "byteOffset", where, 0);
      if (const auto view = Index(a, "bufferView", where, views_.size(), "buffer view", false)) {
        const uint64_t stride = views_[*view].stride ? views_[*view].stride : element;
        if (stride < element)
          Fail(where + ": its elements of " + std::to_string(element) +
               " bytes overlap in buffer view " + std::to_string(*view) + " (byteStride " +
               std::to_string(stride) + ")");
        CheckRange(where, "byteOffset", offset, *view, count, element, stride);
      } else if (a.contains("byteOffset")) {
        Fail(where + " has a byteOffset but no bufferView");
      }
      if (a.contains("sparse")) CheckSparse(a["sparse"], where + ".sparse", count, element);
    }
  }

  // A sparse part: `count` indices and as many replacement elements of `element` bytes.
  void CheckSparse(const Json& s, const std::string& where, uint64_t elements,
                   uint64_t element) const {
    if (!s.is_object()) Fail(where + " is not an object");
    const uint64_t count = Unsigned(s, "count", where, std::nullopt);
    if (count == 0 || count > elements)
      Fail(where + ".count is " + std::to_string(count) + ", not from 1 to the accessor's " +
           std::to_string(elements) + " elements");
    for (const char* part : {"indices", "values"}) {
      const std::string at = where + "." + part;
      const auto it = s.find(part);
      if (it == s.end() || !it->is_object()) Fail(at + " is missing or not an object");
      const Json& p = *it;
      uint64_t size = element;
      if (std::string(part) == "indices") {
        const uint64_t componentType = Unsigned(p, "componentType", at, std::nullopt);
        size = componentType == 5121 || componentType == 5123 || componentType == 5125
                   ? ComponentSize(componentType)
                   : 0;
        if (size == 0)
          Fail(at + ".componentType is " + std::to_string(componentType) +
               ", not an unsigned integer type (5121, 5123 or 5125)");
      }
      const uint64_t view = *Index(p, "bufferView", at, views_.size(), "buffer view", true);
      CheckRange(at, "byteOffset", Unsigned(p, "byteOffset", at, 0), view, count, size, size);
    }
  }

  // Pictures inside the file come from buffer views, handed whole to the picture reader.
  void CheckImages() const {
    const Json& images = List("images");
    for (size_t i = 0; i < images.size(); ++i) {
      const std::string where = "images[" + std::to_string(i) + "]";
      const auto view = Index(images[i], "bufferView", where, views_.size(), "buffer view", false);
      if (view && views_[*view].length > kMaxNumber)
        Fail(where + ": buffer view " + std::to_string(*view) + " holds " +
             std::to_string(views_[*view].length) + " bytes, too many for a picture");
    }
  }

  // No number anywhere that the reader would cut down to 32 bits. Extras and extensions are
  // left alone: the reader keeps them aside and the model reads nothing from them.
  void CheckNumbers(const Json& value, const std::string& where) const {
    if (value.is_object()) {
      for (const auto& [key, item] : value.items())
        if (key != "extras" && key != "extensions")
          CheckNumbers(item, where.empty() ? key : where + "." + key);
    } else if (value.is_array()) {
      for (size_t i = 0; i < value.size(); ++i)
        CheckNumbers(value[i], where + "[" + std::to_string(i) + "]");
    } else if ((value.is_number_unsigned() && value.get<uint64_t>() > kMaxNumber) ||
               (value.is_number_integer() && !value.is_number_unsigned() &&
                value.get<int64_t>() < -static_cast<int64_t>(kMaxNumber))) {
      Fail(where + " is " + value.dump() + ", beyond the " + std::to_string(kMaxNumber) +
           " a model's numbers may reach");
    }
  }

  struct View {
    uint64_t length, stride;
  };

  const Json& root_;
  const uint64_t binarySize_;
  const std::string& file_;
  std::vector<uint64_t> bufferLengths_;
  std::vector<View> views_;
};

}  // namespace

void CheckGltfLayout(std::string_view json, uint64_t binarySize, const std::string& file) {
  const std::string text(json);
  // The glTF reader copies what it keeps aside by recursion: a text nested too deep would
  // exhaust the stack there.
  if (FindTooDeep(text) != std::string::npos)
    Fail(file, "cannot be read as glTF: its JSON nests more than " +
                   std::to_string(kMaxValueDepth) + " levels deep");
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& e) {
    Fail(file, "cannot be read as glTF: its JSON chunk is not valid JSON: " + JsonErrorText(e));
  }
  Layout(root, binarySize, file).Check();
}

}  // namespace nf
