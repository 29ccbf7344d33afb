-- The forward display units through the launch (Scenarios/Orvex/LaunchPad.scn): CRT1, MFD1 and MFD2
-- show their units' pages in the orbiter's "CRT" MFD mode, and PNGs of the three screens and of panel
-- F7's six main-engine status lights go into the run directory at lift-off, at main-engine cut-off
-- and, in major mode 104, once the orbiter flies alone. The run ends 5 s after that.
local orbiter = vessel.get_focusinterface()
if orbiter == nil then error("the display job needs the orbiter as focus vessel") end

-- At the commander's seat, where the run starts, units 0..6, 8 and 9 take MFDs 0..8 in id order.
local screens = {{"crt1", 4}, {"mfd1", 7}, {"mfd2", 8}}
-- Panel F7's light areas: red of engines 1..3, then yellow.
local lights = {{"red1", 265}, {"red2", 267}, {"red3", 269}, {"yellow1", 266}, {"yellow2", 268}, {"yellow3", 270}}

wait(0)  -- the first frame loads the cockpit position and binds the units to their MFDs
for _, s in ipairs(screens) do
  if not mfd_mode(s[2], "CRT") then error("no CRT mode on MFD " .. s[2]) end
end

local function value(name)
  local v = orbiter:get_value(name)
  if type(v) == "number" then return v end
  return nil
end

local function shoot(moment)
  for _, s in ipairs(screens) do
    local file = moment .. "-" .. s[1] .. ".png"
    if not snapshot("mfd:" .. s[2], file) then error("snapshot " .. file .. " not written") end
  end
  for _, l in ipairs(lights) do
    local file = moment .. "-" .. l[1] .. ".png"
    if not snapshot("vc:" .. l[2], file) then error("snapshot " .. file .. " not written") end
  end
  log(string.format("Display job: %s at MET %.2f s in major mode %d", moment, value("met_s") or -1,
                    value("major_mode") or 0))
end

-- Checked every tenth of a second of simulated time.
while (value("met_s") or -1) < 0 do wait(0.1) end
shoot("liftoff")
local function engines_off()
  for n = 1, 3 do
    if (value("ssme" .. n .. "_pct") or 100) > 0 then return false end
  end
  return true
end
while (value("major_mode") or 0) < 103 or not engines_off() do wait(0.1) end
shoot("meco")
while (value("major_mode") or 0) < 104 do wait(0.1) end
wait(1)
shoot("mm104")
wait(5)
