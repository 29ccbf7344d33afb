-- The launch job: lets the focus vessel fly until it reports major mode 104 or later (the orbiter's
-- "major_mode" trace value, read with vessel:get_value), then 60 s more. The runner's --limit bounds
-- the run for a flight that never gets there.
local after_s = 60
local orbiter = vessel.get_focusinterface()
if orbiter == nil then
  error("the launch job needs a focus vessel")
end

local function major_mode()
  local mode = orbiter:get_value("major_mode")
  if type(mode) == "number" then
    return mode
  end
  return 0
end

-- The major mode is checked every tenth of a second of simulated time.
while major_mode() < 104 do
  wait(0.1)
end
log(string.format("Launch job: %s in major mode %d at simulation time %.2f s; the run ends %d s later",
                  orbiter:get_name(), major_mode(), simt(), after_s))
wait(after_s)
