-- The approach job: lets the focus vessel fly from the approach scenario until it stands still on the
-- ground (its flight status reads landed), then 5 s more. The runner's --limit bounds a flight that
-- never gets there.
local after_s = 5
local orbiter = vessel.get_focusinterface()
if orbiter == nil then
  error("the approach job needs a focus vessel")
end

-- The status is checked every tenth of a second of simulated time.
while orbiter:get_flightstatus() % 2 ~= 1 do
  wait(0.1)
end
log(string.format("Approach job: %s at rest on the ground at simulation time %.2f s; the run ends %d s later",
                  orbiter:get_name(), simt(), after_s))
wait(after_s)
