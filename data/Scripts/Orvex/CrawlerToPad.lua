-- Drives the crawler from its forward cab onto LC-39A's platform point (Scenarios/Orvex/CrawlerToPad.scn),
-- as a driver would: FWD and crab steering on the cab panels, the docking display's 1-m range, numpad +
-- and - for the target speed, numpad 1 and 3 to crab sideways, numpad 2 to centre the steering, and
-- the docking display's needle to line the crawler's point up under the pad's. Once there it selects
-- neutral and holds the brake. On the way it takes pictures of both cabs' displays, and again at the end.
local ct = vessel.get_interface("Crawler")

-- Mouse areas of the forward cab (the rear cab's are 50 higher) and where its buttons sit in them.
local LEFT_PANEL, RIGHT_PANEL, DOCKING_DISPLAY = 1, 20, 40
local FWD, NEUT = {0.172, 0.228}, {0.222, 0.232}
local CRAB = {0.414, 0.853}
local RANGE_1M_ON = {0.4, 0.8}

local function value(name)
  local v = ct:get_value(name)
  if type(v) ~= "number" then error("the crawler has no " .. name .. " (no pad in sight)") end
  return v
end

-- Both cabs' displays (speed gauge and read-out, commanded steering, height gauge), each drawn as
-- its cab is loaded.
local function picture_cabs(tag)
  for _, cab in ipairs({{1, "rear"}, {0, "forward"}}) do
    vc_position(cab[1])
    wait(0)
    local a = 50 * cab[1]
    snapshot("vc:" .. (a + 12), cab[2] .. "-speed-gauge-" .. tag .. ".png")
    snapshot("vc:" .. (a + 11), cab[2] .. "-speed-" .. tag .. ".png")
    snapshot("vc:" .. (a + 29), cab[2] .. "-steering-" .. tag .. ".png")
    snapshot("vc:" .. (a + 32), cab[2] .. "-height-gauge-" .. tag .. ".png")
  end
end

local function hold(key, seconds)
  key_down(key)
  wait(seconds)
  key_up(key)
end

wait(1)  -- the crawler takes keys from its first frame on
vc_click(LEFT_PANEL, FWD[1], FWD[2])
vc_click(RIGHT_PANEL, CRAB[1], CRAB[2])
vc_click(DOCKING_DISPLAY, RANGE_1M_ON[1], RANGE_1M_ON[2])
hold("NUMPAD+", 3.0)  -- 0.3 m/s
log(string.format("CrawlerToPad: %.2f m to the pad's point, %.2f m to the side", value("lds_ahead_m"),
                  value("lds_offset_m")))

-- Crab toward the point while rolling on; centre the steering once the needle is near the middle.
local steering = 0  -- the side being steered: 1 left (numpad 1), -1 right (numpad 3)
local slowed = false
while value("lds_ahead_m") > 0.3 do  -- the brake takes the last few decimetres
  local offset = value("lds_offset_m")
  local want = 0
  if offset > 0.02 then want = 1 elseif offset < -0.02 then want = -1 end
  if want ~= steering then
    hold("NUMPAD2", 0.1)
    if want == 1 then hold("NUMPAD1", 1.5) elseif want == -1 then hold("NUMPAD3", 1.5) end
    steering = want
  end
  if not slowed and value("lds_ahead_m") < 20.0 then
    picture_cabs("rolling")
    hold("NUMPAD-", 2.5)  -- creep in at 0.05 m/s
    slowed = true
  end
  wait(0.2)
end

vc_click(LEFT_PANEL, NEUT[1], NEUT[2])
key_down("B")
wait(15)
key_up("B")
log(string.format("CrawlerToPad: stopped %.2f m from the point, %.3f m to the side, needle %.3f",
                  value("lds_ahead_m"), value("lds_offset_m"), value("lds_needle")))
picture_cabs("stopped")
