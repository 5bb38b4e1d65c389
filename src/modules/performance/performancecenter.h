#pragma once

#include <QObject>

// Watches performance and network quality; set up at start-up.
class PerformanceCenter : public QObject
{
public:
    using QObject::QObject;
    ~PerformanceCenter() override
    {
        if (center == this)
            center = nullptr;
    }

    static inline PerformanceCenter *center = nullptr;

    void initialize() {}
    void initPerformanceParams() {}
};
