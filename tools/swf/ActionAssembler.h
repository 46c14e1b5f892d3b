// An assembler for ActionScript 1/2 bytecode (the body of a DoAction tag). Calls read in stack order, the way the
// virtual machine runs them, and branches name labels that are resolved to byte offsets when the code is assembled:
//
//     Actions a;
//     a.Push("Stage").GetVariable().Push("scaleMode", "noScale").SetMember(); // Stage.scaleMode = "noScale";
//     a.Push("ready").GetVariable().Not().If("skip");                         // if (ready) {
//     ...                                                                     //     ...
//     a.Label("skip");                                                        // }
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace swf {

namespace action {
constexpr std::uint8_t End = 0x00;
constexpr std::uint8_t Play = 0x06;
constexpr std::uint8_t Stop = 0x07;
constexpr std::uint8_t Add2 = 0x47;
constexpr std::uint8_t Subtract = 0x0B;
constexpr std::uint8_t Multiply = 0x0C;
constexpr std::uint8_t Not = 0x12;
constexpr std::uint8_t Pop = 0x17;
constexpr std::uint8_t GetVariable = 0x1C;
constexpr std::uint8_t SetVariable = 0x1D;
constexpr std::uint8_t Trace = 0x26;
constexpr std::uint8_t DefineLocal = 0x3C;
constexpr std::uint8_t CallFunction = 0x3D;
constexpr std::uint8_t Return = 0x3E;
constexpr std::uint8_t NewObject = 0x40;
constexpr std::uint8_t Equals2 = 0x49;
constexpr std::uint8_t PushDuplicate = 0x4C;
constexpr std::uint8_t GetMember = 0x4E;
constexpr std::uint8_t SetMember = 0x4F;
constexpr std::uint8_t CallMethod = 0x52;
constexpr std::uint8_t StrictEquals = 0x66;
constexpr std::uint8_t StoreRegister = 0x87;
constexpr std::uint8_t DefineFunction2 = 0x8E;
constexpr std::uint8_t Push = 0x96;
constexpr std::uint8_t Jump = 0x99;
constexpr std::uint8_t DefineFunction = 0x9B;
constexpr std::uint8_t If = 0x9D;
} // namespace action

struct Null {};
struct Undefined {};
struct Register {
    std::uint8_t number;
};

// One value of a Push action. Integers are pushed as 32-bit integers, other numbers as doubles.
class Value {
public:
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(int i) : v_(static_cast<std::int32_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(bool b) : v_(b) {}
    Value(Null n) : v_(n) {}
    Value(Undefined u) : v_(u) {}
    Value(Register r) : v_(r) {}

    void Encode(std::vector<std::uint8_t>& out) const;

private:
    std::variant<std::string, std::int32_t, double, bool, Null, Undefined, Register> v_;
};

class Actions {
public:
    template <typename... V> Actions& Push(V&&... values) {
        std::vector<Value> list{Value(std::forward<V>(values))...};
        return PushList(list);
    }
    Actions& PushList(const std::vector<Value>& values);

    Actions& Op(std::uint8_t code); // any action without operands
    Actions& GetVariable() { return Op(action::GetVariable); }
    Actions& SetVariable() { return Op(action::SetVariable); }
    Actions& DefineLocal() { return Op(action::DefineLocal); }
    Actions& GetMember() { return Op(action::GetMember); }
    Actions& SetMember() { return Op(action::SetMember); }
    Actions& CallFunction() { return Op(action::CallFunction); }
    Actions& CallMethod() { return Op(action::CallMethod); }
    Actions& NewObject() { return Op(action::NewObject); }
    Actions& Equals() { return Op(action::Equals2); }
    Actions& Not() { return Op(action::Not); }
    Actions& Pop() { return Op(action::Pop); }
    Actions& Dup() { return Op(action::PushDuplicate); }
    Actions& Return() { return Op(action::Return); }
    Actions& Stop() { return Op(action::Stop); }
    Actions& StoreRegister(std::uint8_t number);

    // Branches to a label of this same block; `If` pops a condition and branches when it is true.
    Actions& Label(const std::string& name);
    Actions& Jump(const std::string& label);
    Actions& If(const std::string& label);

    // Pushes a function object (anonymous when `name` is empty) whose body is assembled on its own.
    Actions& DefineFunction(const std::string& name, const std::vector<std::string>& params, const Actions& body);

    // The version with registers: parameters with a register number other than 0 live in that register.
    struct Param {
        std::string name;
        std::uint8_t reg = 0;
    };
    // Flags of DefineFunction2, as one 16-bit value in file order.
    static constexpr std::uint16_t SuppressThis = 0x0200;
    static constexpr std::uint16_t SuppressArguments = 0x0800;
    static constexpr std::uint16_t SuppressSuper = 0x2000;
    static constexpr std::uint16_t SuppressAll = SuppressThis | SuppressArguments | SuppressSuper;
    Actions& DefineFunction2(const std::string& name, const std::vector<Param>& params, std::uint8_t registerCount,
                             std::uint16_t flags, const Actions& body);

    // The bytes of the block, branches resolved, ending with the end-of-actions byte when `terminate` is set
    // (a DoAction body) and without it for a function body.
    std::vector<std::uint8_t> Assemble(bool terminate = true) const;

private:
    struct Item {
        std::uint8_t code = 0;
        std::vector<std::uint8_t> payload; // operand bytes, branches excepted
        std::string target;                // label of a branch
        std::string label;                 // a label defined here (no code)
        std::vector<std::uint8_t> body;    // a function's assembled body
    };
    Actions& Branch(std::uint8_t code, const std::string& label);

    std::vector<Item> items_;
};

} // namespace swf
