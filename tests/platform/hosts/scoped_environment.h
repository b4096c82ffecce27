/*
 * Records each environment variable's earlier value before changing it, and puts every recorded
 * value back, newest change first, when the object is destroyed.
 */
#pragma once
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        // Undoing in reverse means that a variable set twice ends with its value from before the
        // first set, not the one saved at the second.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }
    // nullptr removes the variable.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // An absent variable is saved as nullopt, so the destructor unsets it instead of setting
        // it to an empty string.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
