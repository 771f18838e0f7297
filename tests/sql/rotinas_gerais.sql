-- Time conversions of the slaughter timetable, traceability code, allocation.
BEGIN;
SELECT plan(6);

SELECT results_eq($$SELECT tavro.transforma_hora_minuto(h), tavro.transforma_hora_segundos(h)
                      FROM (VALUES ('07:30'), ('00:00:45'), ('7h30'), (NULL)) v(h)$$,
                  $$VALUES (450::numeric, 27000::numeric), (0, 45), (NULL, NULL), (NULL, NULL)$$,
                  'time texts become minutes and seconds; malformed text gives null');
SELECT results_eq($$SELECT tavro.transforma_numero_hora(n) FROM (VALUES (7.5), (25.25), (-0.5)) v(n)$$,
                  ARRAY['07:30', '01:15', '23:30'], 'decimal hours become a time of day');
SELECT is(tavro.horas(tavro.diferenca_data_hora('2024-03-01 14:30', '2024-03-01 06:00')), 8.50::numeric,
          'hours between two moments');
INSERT INTO tavro_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Empresa Um', 77);
SELECT is(pkg_parametros.formata_cod_rastreabilidade(1, NULL, '2024-02-01', 12), '007724032' || '0012',
          'traceability code takes the company''s SIF when none is given');

INSERT INTO tavro_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (1, '1', 'Picanha');
INSERT INTO tavro_ven.ordem_venda (id_ordem_venda, codigo_empresa, pre_pagamento) VALUES (1, 1, 'F');
INSERT INTO tavro_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'Empresa Dois');
INSERT INTO tavro_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao) VALUES (1, 1, 'A'), (2, 2, 'A'), (3, 1, 'X');
INSERT INTO tavro_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir, id_ordem_venda)
VALUES (1, 1, 1, 100, 1), (2, 2, 1, 50, 1), (3, 3, 1, 999, 1);
SELECT is(ARRAY[pkg_ordem_venda.total_alocado(1, 1, 0), pkg_ordem_venda.total_alocado(1, 1, 2)], ARRAY[150, 50]::numeric[],
          'allocation counts every company with 0, one company otherwise, never cancelled orders');
SELECT is(pkg_ordem_venda.valida_pre_pagto_faturamento(1), 0::numeric, 'payment at billing needs no advance check');

SELECT * FROM finish();
ROLLBACK;
