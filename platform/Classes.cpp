#include "platform/Classes.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

#include "platform/Properties.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vesk {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Serials are never reused, so a token of a destroyed object never matches
// the object that takes its slot next.
std::uint64_t lastSerial = 0;
std::uint32_t usedSlots = 1;  // slot 0 belongs to no object
std::uint32_t slotCapacity = 1;
std::vector<std::uint32_t>& FreeSlots() {
  static auto* slots = new std::vector<std::uint32_t>();
  return *slots;
}

}  // namespace

// In the order of TClassKind; never freed, like the class names themselves.
const std::string* detail::MakeKindNames() {
  return new std::string[]{
      "",
      "TComponent",
      "TControl",
      "TWinControl",
      "TPanel",
      "TShape",
      "TImage",
      "TLabel",
      "TStatusBar",
      "TListBox",
      "TForm",
      "TTimer",
      "TApplicationEvents",
      "TVeskObject",
      "TVeskWall",
      "TVeskHiddenWall",
      "TVeskDoor",
      "TVeskPortal",
      "TVeskSpikes",
      "TVeskTrigger",
      "TVeskItem",
      "TVeskPerson",
      "TVeskBadguy",
      "TVesk",
  };
}

namespace {

// Blocks for components, by size in steps of 16 bytes, carved from chunks
// and kept on a free list each when given back: a malloc and a free were a
// fifth of making a wall. The pool lives as long as the program, like the
// table of lives. Under the address sanitizer each component has memory of
// its own, so a use after its release is still found.
#if defined(__SANITIZE_ADDRESS__)
#define VESK_COMPONENT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_COMPONENT_POOL 0
#endif
#endif
#ifndef VESK_COMPONENT_POOL
#define VESK_COMPONENT_POOL 1
#endif

class ComponentPool {
 public:
  static constexpr std::size_t Step = 16, Largest = 1024;
  void* Take(std::size_t size) {
    const std::size_t step = (size + Step - 1) / Step;
    if (Block* block = free_[step]) {
      free_[step] = block->next;
      return block;
    }
    const std::size_t bytes = step * Step;
    if (static_cast<std::size_t>(end_ - next_) < bytes) NewChunk();
    void* block = next_;
    next_ += bytes;
    return block;
  }
  void Give(void* memory, std::size_t size) {
    auto* block = static_cast<Block*>(memory);
    const std::size_t step = (size + Step - 1) / Step;
    block->next = free_[step];
    free_[step] = block;
  }

 private:
  static constexpr std::size_t ChunkBytes = 64 * 1024;
  // Past this many small chunks the pool is a big level's: it grows by huge
  // pages, where the system gives them, instead of faulting in 4 KiB at a
  // time (a third of the first frame's page faults at 40,000 walls).
  static constexpr int SmallChunks = 16;
  static constexpr std::size_t HugeBytes = 2 * 1024 * 1024;
  struct Block {
    Block* next;
  };
  // Each chunk starts with a link to the one before, so all stay reachable.
  struct alignas(Step) Chunk {
    Chunk* previous;
  };
  void NewChunk() {
    std::size_t bytes = HugeBytes;
    void* memory = chunkCount_ >= SmallChunks ? MapHuge() : nullptr;
    if (!memory) {
      bytes = ChunkBytes;
      memory = ::operator new(ChunkBytes);
    }
    ++chunkCount_;
    auto* chunk = static_cast<Chunk*>(memory);
    chunk->previous = chunks_;
    chunks_ = chunk;
    next_ = static_cast<char*>(memory) + sizeof(Chunk);
    end_ = static_cast<char*>(memory) + bytes;
  }
  // HugeBytes aligned to themselves, or null.
  static void* MapHuge() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    void* raw = ::mmap(nullptr, 2 * HugeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (begin + HugeBytes - 1) & ~std::uintptr_t{HugeBytes - 1};
    if (aligned > begin) ::munmap(raw, aligned - begin);
    if (const std::uintptr_t tail = begin + 2 * HugeBytes - (aligned + HugeBytes); tail > 0)
      ::munmap(reinterpret_cast<void*>(aligned + HugeBytes), tail);
    auto* memory = reinterpret_cast<void*>(aligned);
    ::madvise(memory, HugeBytes, MADV_HUGEPAGE);  // a wish: refused, the pages come one by one
    return memory;
#else
    return nullptr;
#endif
  }
  Block* free_[Largest / Step + 1] = {};
  Chunk* chunks_ = nullptr;
  int chunkCount_ = 0;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

[[maybe_unused]] ComponentPool& Pool() {
  static auto* pool = new ComponentPool();
  return *pool;
}

int scopeDepth = 0;
// Never freed, like the table of lives: every Destroy passes through it,
// also one that runs during static destruction.
std::vector<TComponent*>& Pending() {
  static auto* pending = new std::vector<TComponent*>();
  return *pending;
}

}  // namespace

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

int CompareTextAscii(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void TObject::CheckKind() const {
  // The answer belongs to the class, and objects made by the thousand (a
  // level's walls) are mostly of the class asked last: its answer is kept.
  static const std::type_info* lastType = nullptr;
  static TClassKind lastSet = TClassKind::Other, lastKind = TClassKind::Other;
  const std::type_info* type = &typeid(*this);
  if (type != lastType || kind_ != lastSet) {
    lastType = type;
    lastSet = kind_;
    lastKind = kind_ != TClassKind::Other && KindClassName(kind_) != ClassName() ? TClassKind::Other : kind_;
  }
  kind_ = lastKind;
  kindChecked_ = true;
}

namespace {

// Out of the constructor's way: it runs once for every object made.
[[gnu::noinline]] void GrowLifeSerials() {
  // Tokens hold slots, not addresses, so the old table can go. A slot past
  // the used ones is written when it is handed out, before any token reads it.
  const std::uint32_t capacity = slotCapacity * 2 + 64;
  auto* grown = new std::uint64_t[capacity];
  std::copy(detail::lifeSerials, detail::lifeSerials + usedSlots, grown);
  if (detail::lifeSerials != detail::firstLifeSerials) delete[] detail::lifeSerials;
  detail::lifeSerials = grown;
  slotCapacity = capacity;
}

}  // namespace

TObject::TObject() : serial_(++lastSerial) {
  auto& free = FreeSlots();
  if (!free.empty()) {
    slot_ = free.back();
    free.pop_back();
  } else {
    if (usedSlots == slotCapacity) GrowLifeSerials();
    slot_ = usedSlots++;
  }
  detail::lifeSerials[slot_] = serial_;
}

TObject::~TObject() { EndLife(); }

void TObject::EndLife() {
  if (detail::lifeSerials[slot_] != serial_) return;
  detail::lifeSerials[slot_] = 0;
  ++detail::lifeEnds;
  FreeSlots().push_back(slot_);
}

bool TObject::ClassNameIs(std::string_view name) const { return SameTextAscii(ClassName(), name); }

const PropertyTable& TObject::Properties() const { return PropertyTable::Empty(); }

void* TComponent::operator new(std::size_t size) {
#if VESK_COMPONENT_POOL
  if (size <= ComponentPool::Largest) return Pool().Take(size);
#endif
  return ::operator new(size);
}

void TComponent::operator delete(void* memory, [[maybe_unused]] std::size_t size) noexcept {
  if (!memory) return;
#if VESK_COMPONENT_POOL
  if (size <= ComponentPool::Largest) return Pool().Give(memory, size);
#endif
  ::operator delete(memory);
}

TComponent::TComponent(TComponent* owner) {
  SetKind(TClassKind::Component);
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Reached through Destroy (which has emptied everything) or, for objects
  // that live on the stack or in a unique_ptr, directly.
  if (!Destroyed()) {
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
      (*it)->owner_ = nullptr;
      (*it)->Destroy();
    }
    components_.clear();
    if (owner_) owner_->RemoveComponent(this);
  }
}

const PropertyTable& TComponent::Properties() const { return PropertyTable::ForComponent(); }

void TComponent::Destroy() {
  if (Destroyed()) return;
  // What leaves while this goes stays in memory until the end (see
  // destroying_), so an entry left behind can still be asked.
  DeletionScope keep;
  destroying_ = true;
  BeforeDestruction();
  while (!components_.empty()) {
    TComponent* last = components_.back();
    components_.pop_back();
    if (last->Destroyed()) continue;  // went already, with its parent control
    last->owner_ = nullptr;
    last->Destroy();
  }
  if (owner_) owner_->RemoveComponent(this);
  owner_ = nullptr;
  EndLife();
  Pending().push_back(this);  // freed when the outermost scope closes: `keep`'s at the latest
}

void TComponent::InsertComponent(TComponent* component) {
  component->owner_ = this;
  components_.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component) {
  component->owner_ = nullptr;
  if (destroying_) return;  // the entry is skipped when Destroy reaches it
  // From the back: components go last first, so this stays linear.
  auto it = std::find(components_.rbegin(), components_.rend(), component);
  if (it != components_.rend()) components_.erase(std::next(it).base());
}

DeletionScope::DeletionScope() { ++scopeDepth; }

DeletionScope::~DeletionScope() {
  if (--scopeDepth == 0) ReleasePending();
}

void DeletionScope::ReleasePending() {
  if (scopeDepth > 0) return;
  auto& pending = Pending();
  while (!pending.empty()) {
    std::vector<TComponent*> batch;
    batch.swap(pending);
    for (TComponent* component : batch) delete component;
  }
}

}  // namespace vesk
