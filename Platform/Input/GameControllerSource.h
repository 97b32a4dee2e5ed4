#pragma once
// What a game controller reports once per frame, and where controllers come from.

struct GameControllerState
{
    bool extended = false; // sticks, shoulders and triggers; else the basic profile
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    float dpadX = 0, dpadY = 0;
    bool up = false, right = false, down = false, left = false;
    bool a = false, b = false, x = false, y = false;
    bool leftShoulder = false, rightShoulder = false;
    bool leftTrigger = false, rightTrigger = false;
    // Presses of the pause button since the last read.
    int pausePresses = 0;
};

class GameControllerSource
{
public:
    virtual ~GameControllerSource() = default;
    virtual int GetControllerCount() = 0;
    // False for a controller that went away.
    virtual bool ReadController(int index, GameControllerState& state) = 0;
};

