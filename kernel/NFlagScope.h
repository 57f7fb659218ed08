#pragma once

namespace GLIMO {

// Sets a flag for a scope and clears it however the scope is left (a hook may throw).
class NFlagScope {
public:
    explicit NFlagScope(bool& flag) : Flag(flag) { Flag = true; }
    NFlagScope(const NFlagScope&) = delete;
    NFlagScope& operator=(const NFlagScope&) = delete;
    ~NFlagScope() { Flag = false; }

private:
    bool& Flag;
};

}  // namespace GLIMO
