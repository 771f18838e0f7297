-- Time conversions of the slaughter timetable.
BEGIN;
SELECT plan(3);

SELECT results_eq($$SELECT tavro.transforma_hora_minuto(h), tavro.transforma_hora_segundos(h)
                      FROM (VALUES ('07:30'), ('00:00:45'), ('7h30'), (NULL)) v(h)$$,
                  $$VALUES (450::numeric, 27000::numeric), (0, 45), (NULL, NULL), (NULL, NULL)$$,
                  'time texts become minutes and seconds; malformed text gives null');
SELECT results_eq($$SELECT tavro.transforma_numero_hora(n) FROM (VALUES (7.5), (25.25), (-0.5)) v(n)$$,
                  ARRAY['07:30', '01:15', '23:30'], 'decimal hours become a time of day');
SELECT is(tavro.horas(tavro.diferenca_data_hora('2024-03-01 14:30', '2024-03-01 06:00')), 8.50::numeric,
          'hours between two moments');

SELECT * FROM finish();
ROLLBACK;
