// The YAML that the level description is written in, read into a small tree.
//
// The description uses a plain part of YAML: block maps and block lists for
// the files' structure, and one flow map, list or scalar per line for the
// objects and values (see levels/README.md). This reader takes exactly that,
// in one pass with no allocation per character, and refuses the rest (flow
// collections spread over lines, block scalars, anchors, aliases, tags,
// several documents) with the line of the problem.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace vesk::text {

struct NodeData;

// A view of one node of a Document; an undefined node stands for a key that
// is not there.
class Node {
 public:
  Node() = default;
  explicit Node(const NodeData* data) : data_(data) {}

  bool IsDefined() const { return data_ != nullptr; }
  explicit operator bool() const { return IsDefined(); }
  bool IsNull() const;
  bool IsScalar() const;
  bool IsSequence() const;
  bool IsMap() const;
  // The text of a scalar, empty for anything else.
  const std::string& Scalar() const;
  // Items of a list or pairs of a map.
  std::size_t size() const;
  // The 1-based line the node starts on; 0 when undefined.
  int Line() const;

  // The item of a list, undefined when out of range.
  Node Item(std::size_t index) const;
  // The value of the first key of that text in a map, undefined when absent.
  Node operator[](const char* key) const;

  // Iterating a list gives its items; iterating a map gives pairs whose
  // `first` is the key and `second` the value.
  class Iterator;
  Iterator begin() const;
  Iterator end() const;

 private:
  const NodeData* data_ = nullptr;
};

struct NodePair {
  Node first;
  Node second;
};

struct NodeData {
  enum class Kind { Null, Scalar, Sequence, Map } kind = Kind::Null;
  int line = 0;
  std::string scalar;
  std::vector<const NodeData*> items;                              // Sequence
  std::vector<std::pair<const NodeData*, const NodeData*>> pairs;  // Map
};

class Node::Iterator {
 public:
  Iterator(const NodeData* data, std::size_t index) : data_(data), index_(index) {}
  bool operator!=(const Iterator& other) const { return index_ != other.index_; }
  Iterator& operator++() {
    ++index_;
    return *this;
  }
  // A list's item as a node, or a map's pair with both nodes.
  operator Node() const;
  Node operator*() const;
  const NodePair* operator->() const;

 private:
  const NodeData* data_;
  std::size_t index_;
  mutable NodePair pair_;
};

// Owns the nodes of one file.
class Document {
 public:
  Node Root() const { return Node(root_); }
  NodeData& Make(NodeData::Kind kind, int line);
  void SetRoot(const NodeData* root) { root_ = root; }

 private:
  std::deque<NodeData> nodes_;
  const NodeData* root_ = nullptr;
};

struct ParseError {
  int line = 0;
  std::string message;
};

// Reads `text` into `document`; throws ParseError.
void Parse(const std::string& text, Document& document);

}  // namespace vesk::text
