/*
 * Collects ActionScript actions as a list of items and turns them into bytecode in Assemble. The
 * building calls encode operands at once but leave branches as label names, because the distance
 * to a later label is not yet known. Assemble then walks the list twice, first to place actions
 * and labels, then to write the bytes. Function bodies are assembled when they are defined, so
 * labels inside them are separate from those of the enclosing block.
 */
#include "ActionAssembler.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace swf {

namespace {

// Writes the low byte first, so 300 becomes 2C 01. Lengths and counts pass through here, and one
// that does not fit throws, since a cut length would make a player misread all that follows.
void PutU16(std::vector<std::uint8_t>& out, std::size_t v) {
    if (v > 0xFFFF) {
        throw std::length_error("action operand longer than 65535 bytes");
    }
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// Strings carry no length and end at the first zero byte, so one inside the text would cut it
// short and turn the rest into stray operands.
void PutString(std::vector<std::uint8_t>& out, const std::string& s) {
    if (s.find('\0') != std::string::npos) {
        throw std::invalid_argument("action strings cannot hold a zero byte");
    }
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

} // namespace

// Writes one type byte and then the value in the form that type requires. The visitor has an
// overload for each alternative of the variant, so a new alternative will not compile until it is
// handled here.
void Value::Encode(std::vector<std::uint8_t>& out) const {
    struct Visitor {
        std::vector<std::uint8_t>& out;
        void operator()(const std::string& s) const {
            out.push_back(0);
            PutString(out, s);
        }
        void operator()(std::int32_t i) const {
            out.push_back(7);
            PutU32(out, static_cast<std::uint32_t>(i));
        }
        void operator()(double d) const {
            // The two 32-bit halves are stored high half first, each little-endian.
            const auto bits = std::bit_cast<std::uint64_t>(d);
            // 1.0 has the bits 3FF00000 00000000 and is written as 06, 00 00 F0 3F, 00 00 00 00.
            out.push_back(6);
            PutU32(out, static_cast<std::uint32_t>(bits >> 32));
            PutU32(out, static_cast<std::uint32_t>(bits));
        }
        void operator()(bool b) const {
            out.push_back(5);
            out.push_back(b ? 1 : 0);
        }
        void operator()(Null) const { out.push_back(2); }
        void operator()(Undefined) const { out.push_back(3); }
        void operator()(Register r) const {
            out.push_back(4);
            out.push_back(r.number);
        }
    };
    std::visit(Visitor{out}, v_);
}

// All values share one Push action and are pushed in list order, so the last one ends on top of
// the stack. Their total length is checked only in Assemble.
Actions& Actions::PushList(const std::vector<Value>& values) {
    Item item{action::Push, {}, {}, {}, {}};
    for (const auto& v : values) {
        v.Encode(item.payload);
    }
    items_.push_back(std::move(item));
    return *this;
}

// Codes below 0x80 are a single byte without a length field. Assemble relies on that split, so a
// higher code added here would be written with an empty operand.
Actions& Actions::Op(std::uint8_t code) {
    if (code >= 0x80) {
        throw std::invalid_argument("actions from 0x80 on carry operands");
    }
    items_.push_back({code, {}, {}, {}, {}});
    return *this;
}

Actions& Actions::StoreRegister(std::uint8_t number) {
    items_.push_back({action::StoreRegister, {number}, {}, {}, {}});
    return *this;
}

// Adds an item that produces no bytes and marks the place of the next action. Names must be unique
// within the block, as Assemble keeps one offset per name.
Actions& Actions::Label(const std::string& name) {
    for (const auto& i : items_) {
        if (i.label == name) {
            throw std::invalid_argument("label defined twice: " + name);
        }
    }
    items_.push_back({0, {}, {}, name, {}});
    return *this;
}

// The label may be defined later, since it is looked up only in Assemble, which knows a branch by
// its target.
Actions& Actions::Branch(std::uint8_t code, const std::string& label) {
    items_.push_back({code, {}, label, {}, {}});
    return *this;
}

Actions& Actions::Jump(const std::string& label) {
    return Branch(action::Jump, label);
}
Actions& Actions::If(const std::string& label) {
    return Branch(action::If, label);
}

Actions& Actions::DefineFunction(const std::string& name, const std::vector<std::string>& params, const Actions& body) {
    // The body is assembled now, without an end byte, so later changes to the passed object have
    // no effect on this function.
    Item item{action::DefineFunction, {}, {}, {}, body.Assemble(false)};
    PutString(item.payload, name);
    PutU16(item.payload, params.size());
    for (const auto& p : params) {
        PutString(item.payload, p);
    }
    // The header holds the body's size, but the action's own length covers the header alone. For f
    // with one parameter x and a body of 10 bytes, the payload is 2 + 2 + 2 + 2 = 8 bytes and the
    // whole action takes 3 + 8 + 10 = 21.
    PutU16(item.payload, item.body.size());
    items_.push_back(std::move(item));
    return *this;
}

Actions& Actions::DefineFunction2(const std::string& name, const std::vector<Param>& params, std::uint8_t registerCount,
                                  std::uint16_t flags, const Actions& body) {
    Item item{action::DefineFunction2, {}, {}, {}, body.Assemble(false)};
    PutString(item.payload, name);
    PutU16(item.payload, params.size());
    item.payload.push_back(registerCount);
    // Flags: preload parent, root, suppress super, preload super, suppress arguments, preload arguments,
    // suppress this, preload this (high byte first in the file), then preload global.
    item.payload.push_back(static_cast<std::uint8_t>(flags >> 8));
    item.payload.push_back(static_cast<std::uint8_t>(flags & 0xFF));
    for (const auto& p : params) {
        // Register 0 means that the parameter is reached by name. With a count of 4, the usable
        // registers are 1 to 3.
        if (p.reg != 0 && p.reg >= registerCount) {
            throw std::invalid_argument("parameter register beyond the function's register count");
        }
        item.payload.push_back(p.reg);
        PutString(item.payload, p.name);
    }
    PutU16(item.payload, item.body.size());
    items_.push_back(std::move(item));
    return *this;
}

// Changes nothing in the list, so it can be called again after more actions have been added.
std::vector<std::uint8_t> Actions::Assemble(bool terminate) const {
    // First pass: where each action starts, and where each label points.
    std::vector<std::size_t> start(items_.size());
    std::map<std::string, std::size_t> labels;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        start[i] = offset;
        if (!item.label.empty()) {
            labels[item.label] = offset;
            continue;
        }
        if (item.code < 0x80) {
            offset += 1;
        } else if (!item.target.empty()) {
            offset += 5; // code, length, 16-bit offset
        } else {
            // The 3 is the code and its 16-bit length. These sizes must match what the second pass
            // writes, or every branch across the action would land in the wrong place.
            offset += 3 + item.payload.size() + item.body.size();
        }
    }

    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (!item.label.empty()) {
            continue;
        }
        out.push_back(item.code);
        if (item.code < 0x80) {
            continue;
        }
        if (!item.target.empty()) {
            const auto found = labels.find(item.target);
            if (found == labels.end()) {
                throw std::invalid_argument("branch to an undefined label: " + item.target);
            }
            // Offsets count from the end of the branch action.
            const auto delta = static_cast<long>(found->second) - static_cast<long>(start[i] + 5);
            // A branch at offset 10 ends at 15, so a label at 40 gives 25 and a label at 0 gives
            // -15, written as F1 FF. The field is signed and 16 bits wide, which limits the reach
            // in both directions.
            if (delta < std::numeric_limits<std::int16_t>::min() || delta > std::numeric_limits<std::int16_t>::max()) {
                throw std::length_error("branch too far: " + item.target);
            }
            PutU16(out, 2);
            const auto raw = static_cast<std::uint16_t>(static_cast<std::int16_t>(delta));
            out.push_back(static_cast<std::uint8_t>(raw & 0xFF));
            out.push_back(static_cast<std::uint8_t>(raw >> 8));
            continue;
        }
        PutU16(out, item.payload.size());
        out.insert(out.end(), item.payload.begin(), item.payload.end());
        out.insert(out.end(), item.body.begin(), item.body.end()); // a function body follows its header
    }
    if (terminate) {
        out.push_back(action::End);
    }
    return out;
}

} // namespace swf
