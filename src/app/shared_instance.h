#pragma once

// The one process-wide instance of a class, made on first use and replaceable in tests.
// A replacement is not owned; passing null brings the default instance back.
template<typename T>
class SharedInstance
{
public:
    static T *get()
    {
        if (T *replacement = slot())
            return replacement;
        static T instance;
        return &instance;
    }

    static void replace(T *replacement) { slot() = replacement; }

private:
    static T *&slot()
    {
        static T *replacement = nullptr;
        return replacement;
    }
};
