#pragma once

// Why the class room is being left.
enum eLeaveFrom : int {};
